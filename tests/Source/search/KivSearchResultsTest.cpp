// The search results: the orders of the seven columns (ties keep their
// order, missing names are empty text), selection that follows its row,
// the next-page button, the guard of an open authorization window and the
// picture walk.
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>

#include <string>

#include "KivContactSearchResultsWindowController.h"
#include "KivSearchContactWindowController.h"
#include "KivTestWait.h"
#include "RecordingAlertPresenter.h"

namespace {

using Criterion = KivSearchSortCriterion;

// A found user "<id>@kiv.test" with the given facts.
KivContactData user(const QString& id, const QString& nick = {}, const QString& name = {},
                    const QString& surname = {}, int sex = 0, int age = 0, bool picture = false) {
    // The e-mail is the id plus a fixed domain, so the model's user() gives the bare id back, and
    // that is what the expectations compare. Arguments left out stand for facts missing from a
    // search answer: empty text, sex 0, age 0, no picture.
    KivContactData u;
    u.setEmail(id + "@kiv.test");
    u.setNick(nick);
    u.setName(name);
    u.setSurname(surname);
    u.setSex(int8_t(sex));
    u.setAge(age);
    if (picture) u.setAvatarSmall(QImage(4, 4, QImage::Format_RGB32));
    return u;
}

// One row of the sort table. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits or underscores.
struct SortCase {
    const char* name;
    Criterion criterion;
    bool ascending;
    QList<KivContactData> rows;
    QStringList expected;  // ids in the sorted order
};

class SearchSort : public ::testing::TestWithParam<SortCase> {};

// Rows are appended in the order given, and that order is the one ties must fall back on after
// sortBy.
TEST_P(SearchSort, OrdersRows) {
    const SortCase& c = GetParam();
    KivContactSearchResultsModel model({});
    for (const KivContactData& row : c.rows) model.append(row);
    model.sortBy(c.criterion, c.ascending);
    QStringList ids;
    for (int i = 0; i < model.rowCount(); ++i) ids.append(model.user(i).user());
    EXPECT_EQ(ids, c.expected);
}

// Chosen so that columns hold ties and gaps: b and d share a nick, a and d share sex and age, b
// lacks a name and an age, and a lacks a surname. The surname of c differs from that of b and d
// only in case.
const QList<KivContactData> kPeople{user("a", "zed", "Борис", "", 2, 30, false),
                                    user("b", "Zed", "", "Smith", 1, 0, true),
                                    user("c", "anna", "Anna", "smith", 0, 18, false),
                                    user("d", "Zed", "anna", "Smith", 2, 30, true)};

// A descending order is not the ascending one read backwards. Nicks ascending give b, d, c, a;
// reversed that would be a, c, d, b, but the expected order is a, c, b, d, because b and d tie on
// "Zed" and keep their original order. Names ascending start with the empty one of b, then "Anna",
// "anna" and the Cyrillic name.
INSTANTIATE_TEST_SUITE_P(
    Columns, SearchSort,
    ::testing::Values(
        SortCase{"PictureFirstAscending", Criterion::picture, true, kPeople, {"b", "d", "a", "c"}},
        SortCase{"PictureLastDescending", Criterion::picture, false, kPeople, {"a", "c", "b", "d"}},
        SortCase{
            "NickCapitalsBeforeSmallLetters", Criterion::nick, true, kPeople, {"b", "d", "c", "a"}},
        SortCase{"NickDescendingKeepsTies", Criterion::nick, false, kPeople, {"a", "c", "b", "d"}},
        SortCase{"Email", Criterion::email, false, kPeople, {"d", "c", "b", "a"}},
        SortCase{
            "MissingNameSortsAsEmptyText", Criterion::name, true, kPeople, {"b", "c", "d", "a"}},
        SortCase{"SurnameCaseSensitive", Criterion::surname, true, kPeople, {"a", "b", "d", "c"}},
        SortCase{"SexAscendingKeepsTies", Criterion::sex, true, kPeople, {"c", "b", "a", "d"}},
        SortCase{"SexDescending", Criterion::sex, false, kPeople, {"a", "d", "b", "c"}},
        SortCase{"MissingAgeIsZero", Criterion::age, true, kPeople, {"b", "c", "a", "d"}},
        SortCase{"AgeDescendingKeepsTies", Criterion::age, false, kPeople, {"a", "d", "c", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

class SearchResults : public ::testing::Test {
  protected:
    // The callbacks read authShown_ and connected_ at the moment they are called, so a test can
    // flip either flag after the form has been built. Requests are recorded by id, conversations
    // by full e-mail.
    KivSearchContactWindowController::Services services() {
        KivSearchContactWindowController::Services s;
        s.alerts = &alerts_;
        s.results.alerts = &alerts_;
        s.results.requestAvatars = [this](const KivContactData& u) { asked_.append(u.user()); };
        s.results.authorizationWindowShown = [this](const QString&) { return authShown_; };
        s.results.addContact = [this](const KivContactData& u) { added_.append(u.user()); };
        s.results.inContactList = [](const QString& email) { return email == "listed@kiv.test"; };
        s.results.openConversation = [this](const QString& email) { opened_.append(email); };
        s.results.connected = [this] { return connected_; };
        return s;
    }
    // One result set of `count` users "0".."count-1"; the form's photo choice
    // asks for full rows.
    KivContactSearchResultsWindowController& fill(int count, bool showPhoto = true) {
        // The photo choice has to be set before the first result arrives, as the results window
        // takes its view from it.
        KivSearchInfo info = form_.info();
        info.showPhoto = showPhoto;
        form_.setInfo(info);
        // The count must be at least 1: the flag for the last result is set only on the final
        // pass, so with 0 the form would never be told that the search ended.
        for (int i = 0; i < count; ++i) {
            // The user dies at the end of each pass, so the form may use the pointer only during
            // the call and has to copy what it keeps.
            const KivContactData u = user(QString::number(i));
            form_.addSearchContactResult(&u, i + 1 == count);
        }
        return *form_.searchResultsWindow();
    }

    RecordingAlertPresenter alerts_;
    QStringList asked_, added_, opened_;
    bool authShown_ = false;
    bool connected_ = true;
    // Declared last on purpose: its services point at the members above, which therefore exist
    // before the form and outlive it.
    KivSearchContactWindowController form_{services()};
};

class SearchPageSize : public SearchResults, public ::testing::WithParamInterface<int> {};

// Only exactly 50 rows enable the button. 49 means the search is exhausted, and 51 is no regular
// page either, so the check is for equality and not for "50 or more". The first row is selected
// without any user action.
TEST_P(SearchPageSize, NextPageOnlyForAFullPage) {
    auto& results = fill(GetParam());
    EXPECT_EQ(results.nextPageEnabled(), GetParam() == 50);
    EXPECT_TRUE(results.newSearchEnabled());
    EXPECT_EQ(results.selectedRow(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sets, SearchPageSize, ::testing::Values(49, 50, 51));

// The first click on a column sorts ascending and the second reverses it. User "2" starts in row
// 2, stays there after the first click and moves to row 0 after the second, and the selected row
// number has to move along. A click on another column starts ascending again instead of keeping
// the reversed direction.
TEST_F(SearchResults, HeaderClicksToggleTheOrderAndSelectionFollowsItsRow) {
    auto& results = fill(3);
    results.rowSelected(2);
    results.sortButtonPressed(Criterion::email);
    EXPECT_TRUE(results.sortAscending());
    results.sortButtonPressed(Criterion::email);
    EXPECT_FALSE(results.sortAscending());
    EXPECT_EQ(results.model().user(0).user(), "2");
    EXPECT_EQ(results.selectedRow(), 0);
    results.sortButtonPressed(Criterion::age);
    EXPECT_EQ(results.sortColumn(), int(Criterion::age));
    EXPECT_TRUE(results.sortAscending());
}

// Up on the first row and Down on the last leave the selection where it is, with no wrapping. A
// key without a meaning here returns false, which tells the caller it was not handled.
TEST_F(SearchResults, KeysMoveTheSelectionWithinTheRows) {
    auto& results = fill(3);
    results.keyDown(Qt::Key_Up);
    EXPECT_EQ(results.selectedRow(), 0);
    results.keyDown(Qt::Key_End);
    results.keyDown(Qt::Key_Down);
    EXPECT_EQ(results.selectedRow(), 2);
    results.keyDown(Qt::Key_Home);
    results.keyDown(Qt::Key_Down);
    EXPECT_EQ(results.selectedRow(), 1);
    EXPECT_FALSE(results.keyDown(Qt::Key_A));
}

TEST_F(SearchResults, ShortRowsAskedForTurnThePhotoChoiceOff) {
    auto& results = fill(2, false);
    EXPECT_TRUE(results.shortView());
    EXPECT_FALSE(form_.info().showPhoto);
    // The view and the form's photo choice are kept equal in both directions: the form decided the
    // view above, and here the switch in the results window writes back to the form.
    results.switchViewButtonPressed(true);
    EXPECT_FALSE(results.shortView());
    EXPECT_TRUE(form_.info().showPhoto);
}

TEST_F(SearchResults, AnOpenAuthorizationWindowBlocksEveryAction) {
    auto& results = fill(3);
    results.rowSelected(1);
    results.addContactButtonPressed();
    // This addition happens before the authorization window opens, so a size still at 1 further
    // down proves that the second press was dropped.
    ASSERT_EQ(added_, QStringList{"1"});
    authShown_ = true;
    results.rowSelected(2);
    results.sortButtonPressed(Criterion::nick);
    results.addContactButtonPressed();
    EXPECT_EQ(results.selectedRow(), 1);
    // Column -1 means that no sort has been chosen yet, so the blocked click left the order
    // untouched.
    EXPECT_EQ(results.sortColumn(), -1);
    EXPECT_EQ(added_.size(), 1);
    EXPECT_FALSE(results.windowShouldClose());
    authShown_ = false;
    // A permitted close also empties the model. The refused close before it must leave the rows
    // alone.
    EXPECT_TRUE(results.windowShouldClose());
    EXPECT_EQ(results.model().rowCount(), 0);
}

TEST_F(SearchResults, AUserAlreadyListedIsNotAddedAndCanBeTalkedTo) {
    const KivContactData listed = user("listed");
    form_.addSearchContactResult(&listed, true);
    auto& results = *form_.searchResultsWindow();
    results.addContactButtonPressed();
    ASSERT_EQ(alerts_.shown.size(), 1u);
    // The second button of the alert opens the conversation. The user is in row 0, which is
    // selected by default, so no rowSelected call is needed.
    alerts_.press(1);
    EXPECT_TRUE(added_.isEmpty());
    EXPECT_EQ(opened_, QStringList{"listed@kiv.test"});
}

TEST_F(SearchResults, AddingWhileOfflineOnlyAlerts) {
    auto& results = fill(1);
    connected_ = false;
    results.addContactButtonPressed();
    ASSERT_EQ(alerts_.shown.size(), 1u);
    // A single button means the alert only informs and offers no conversation, unlike the one for
    // a user already listed.
    EXPECT_EQ(alerts_.shown[0].alert.buttons.size(), 1);
    EXPECT_TRUE(added_.isEmpty());
}

TEST_F(SearchResults, PictureWalkVisitsEachRowOnceAndNeverARemovedOne) {
    auto& results = fill(4);
    // Waiting for the first request makes sure that the sorting below hits a walk already under
    // way.
    ASSERT_TRUE(kivtest::waitUntil([&] { return asked_.size() == 1; }, std::chrono::seconds(2)));
    results.sortButtonPressed(Criterion::email);
    results.sortButtonPressed(Criterion::email);  // reverse while the walk runs
    ASSERT_TRUE(kivtest::waitUntil([&] { return asked_.size() == 4; }, std::chrono::seconds(3)));
    // All four requests are in by now; the extra time gives a wrong repeat the chance to show up.
    // After the two clicks the table reads 3, 2, 1, 0, yet the requests must still come as 0, 1,
    // 2, 3, each once.
    kivtest::processEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(asked_, (QStringList{"0", "1", "2", "3"}));

    asked_.clear();
    fill(3);
    // The rows go before the event loop runs again, so a walk started by fill must find nothing
    // left to ask for.
    results.clearAllData();
    kivtest::processEventsFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(asked_.isEmpty());
}

TEST_F(SearchResults, ArrivingPictureShowsInItsRow) {
    auto& results = fill(2);
    QImage picture(8, 8, QImage::Format_RGB32);
    // The picture is matched to its row by e-mail, so only user "1" may get it.
    results.avatarUpdated("1@kiv.test", picture);
    EXPECT_TRUE(results.model().user(1).hasAvatarSmall());
    EXPECT_FALSE(results.model().user(0).hasAvatarSmall());
}

}  // namespace
