// The quick filter: which contacts match a typed text and in which order,
// the highlight, and the keyboard rules of its selection.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ContactListFixture.h"
#include "KivContactViewController.h"
#include "KivQuickFilter.h"

namespace {

struct FilterCase {
    const char* name;
    const char* typed;
    std::vector<std::string> aliases;
};

// u0 Joanna (away), u1 Bob (online, e-mail "ann..."), u2 Annette (online),
// u3 Ignored Ann, u4 a phone contact.
KivContactListSnapshot filterList() {
    KivContactListSnapshot list = listOf({{"Joanna", 2, 0},
                                          {"Bob", 1, 0},
                                          {"Annette", 1, 0},
                                          {"Ignored Ann", 1, 0, 1},
                                          {"Tel", 12, 103}},
                                         {0});
    // Bob's name doesn't contain "ann", so when a search for "ann" lists him, the match comes from
    // this address.
    list.contacts[1].email = QStringLiteral("anna.b@example.org");
    list.contacts[4].email.clear();
    // "1112" lies in the middle of the second number (7495 1112 233), so finding it proves that
    // the search goes past the first number and past a number's start.
    list.contacts[4].phones = QStringLiteral("79161234567,74951112233");
    return list;
}

class QuickFilterTest : public ContactListTest, public ::testing::WithParamInterface<FilterCase> {
  protected:
    QuickFilterTest() {
        container.loadContactList(filterList());
        // The list alone isn't enough: the filter gives results in the signed-in view, and
        // SignedOutOpensNothing switches this view to see them vanish.
        container.setRegisterredView(KivContactListController::kSignedIn);
    }
    // The aliases as the rows show them, top to bottom, so that comparing them checks the order as
    // well as the matches.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int r = 0; r < filter.rowCount(); ++r)
            out.push_back(filter.contactAt(r)->data().alias().toStdString());
        return out;
    }
    // Belongs to the derived class, so it is built after the container it refers to and destroyed
    // before it.
    KivQuickFilter filter{container};
};

TEST_P(QuickFilterTest, MatchesNameOrAddressInStatusOrder) {
    filter.search(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(rows(), GetParam().aliases);
}

// Joanna comes first in the loaded list but last in the results, because she is away and the other
// two are online. "ignored" does occur in a contact's name, yet that contact is left out. "a*n"
// finds nothing since the star is taken literally.
INSTANTIATE_TEST_SUITE_P(
    Patterns, QuickFilterTest,
    ::testing::Values(
        FilterCase{"NameOrEmailOnceEachByStatus", "ann", {"Annette", "Bob", "Joanna"}},
        FilterCase{"CaseIgnored", "ANN", {"Annette", "Bob", "Joanna"}},
        FilterCase{"BothNameAndAddressListedOnce", "bob", {"Bob"}},
        FilterCase{"PhoneDigitsAnywhere", "1112", {"Tel"}},
        FilterCase{"IgnoredNeverListed", "ignored", {}}, FilterCase{"NoWildcards", "a*n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuickFilterTest, KeyboardSelectionAndOpening) {
    QSignalSpy opened(&filter, &KivQuickFilter::conversationRequested);
    filter.search("ann");
    ASSERT_EQ(filter.rowCount(), 3);
    // A search selects its first row, so openSelected() works without any arrow key.
    EXPECT_EQ(filter.selectedRow(), 0);
    // The selection stops at both ends and doesn't wrap: it stays on row 0 here and on row 2
    // below.
    filter.selectPrev();
    EXPECT_EQ(filter.selectedRow(), 0);
    filter.selectLast();
    EXPECT_EQ(filter.selectedRow(), 2);
    filter.selectNext();
    EXPECT_EQ(filter.selectedRow(), 2);
    filter.selectFirst();
    filter.selectNext();
    // First and then next leads to row 1, which is Bob in the order Annette, Bob, Joanna; hence
    // his address in the signal.
    filter.openSelected();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), "anna.b@example.org");
    EXPECT_EQ(opened.at(0).at(1).toInt(), 0);

    filter.search("7916");
    filter.openSelected();
    ASSERT_EQ(opened.count(), 2);
    // The signal's second argument tells the kinds of contact apart: 0 came with Bob's e-mail
    // address, 1 comes with the phone contact.
    EXPECT_EQ(opened.at(1).at(1).toInt(), 1);
    EXPECT_EQ(filter.index(0).data(KivQuickFilter::AddressHtmlRole).toString(), "(phone)");

    // A text without matches keeps the filter open with nothing to select, so opening emits no
    // signal and the count stays at 2. Clearing the text is what closes it.
    filter.search("zzz");
    EXPECT_TRUE(filter.isOpen());
    filter.openSelected();
    EXPECT_EQ(opened.count(), 2);
    filter.search("");
    EXPECT_FALSE(filter.isOpen());
}

TEST_F(QuickFilterTest, SignedOutOpensNothing) {
    container.setRegisterredView(KivContactListController::kSignedOut);
    filter.search("ann");
    EXPECT_FALSE(filter.isOpen());
    EXPECT_EQ(filter.rowCount(), 0);
}

TEST(QuickFilterHighlight, BoldsEveryMatchAndNeverReadsMarkup) {
    // The match ignores case, but the text keeps its own: "ann" inside "Joanna" and the separate
    // "Ann" are both marked as written.
    EXPECT_EQ(KivQuickFilter::boldHighlight("Joanna Ann", "ann"), "Jo<b>ann</b>a <b>Ann</b>");
    EXPECT_EQ(KivQuickFilter::boldHighlight("<i>ann</i>", "ann"), "&lt;i&gt;<b>ann</b>&lt;/i&gt;");
    // The match is made on the plain text and the escaping follows. Searching the escaped text
    // instead would put the bold inside "&amp;" and break the entity.
    EXPECT_EQ(KivQuickFilter::boldHighlight("a&b", "&"), "a<b>&amp;</b>b");
}

}  // namespace
