// The directory search against the stand-in, through the real session layer:
// a search of many pages walked to the end with the next-page button, and a
// search whose answer never comes, which must not leave the form disabled
// once the session is gone.
#include <gtest/gtest.h>

#include <QSet>
#include <QSignalSpy>

#include <string>

#include "KivContactAnketaWindowController.h"
#include "KivContactViewController.h"
#include "KivSearchContactWindowController.h"
#include "KivSessionRig.h"
#include "KivTestWait.h"
#include "e2e_support.h"

using namespace std::chrono_literals;

namespace {

// Ann with Bob and Cid in her list, and `count` directory entries with the nick "many".
std::string worldWithDirectory(int count) {
    // The text stays open inside the directory array; the loop adds the entries and the return
    // closes the array and the object.
    std::string world = R"({"ping_period": 30, "accounts": [
        {"login": "ann@kiv.test", "password": "ann-secret", "nickname": "Ann",
         "groups": [{"name": "Friends"}],
         "contacts": [{"email": "bob@kiv.test", "nick": "Bob", "group": 0},
                      {"email": "cid@kiv.test", "nick": "Cid", "group": 0, "phone": "111222"}]},
        {"login": "bob@kiv.test", "password": "bob-secret"},
        {"login": "cid@kiv.test", "password": "cid-secret"}], "directory": [)";
    for (int i = 0; i < count; ++i) {
        // JSON allows no trailing comma, so each entry but the first puts one in front of itself.
        // A count of 0 leaves a valid empty array.
        if (i > 0) world += ',';
        world += R"({"email": "user)" + std::to_string(i) +
                 R"(@kiv.test", "profile": {"Nickname": "many", "FirstName": "N)" +
                 std::to_string(i) + R"("}})";
    }
    return world + "]}";
}

class SearchStandIn : public ::testing::Test {
  protected:
    // The order matters: the rig needs the server's port, and the form takes its connection,
    // center and alerts from a rig that is already signed in. The form is given the search for
    // "many" but does not start it; each test presses the button itself.
    void start(int entries) {
        server_ = std::make_unique<e2e::DevServer>(worldWithDirectory(entries), "events");
        rig_ = std::make_unique<KivSessionRig>(server_->port(), "ann@kiv.test", "ann-secret");
        rig_->signIn();
        ASSERT_TRUE(kivtest::waitUntil([&] { return rig_->signedIn(); }));
        KivSearchContactWindowController::Services s;
        s.connection = rig_->connection.get();
        s.center = &rig_->center;
        s.alerts = rig_.get();
        s.results.connection = rig_->connection.get();
        s.results.alerts = rig_.get();
        form_ = std::make_unique<KivSearchContactWindowController>(s);
        KivSearchInfo info;
        info.nick = "many";
        info.showPhoto = true;
        form_->setInfo(info);
    }

    // The e-mails of the rows shown now.
    QStringList shown() const {
        // Uses the results window without a null check, so call it only once pageDone() has
        // returned true.
        QStringList emails;
        auto& model = form_->searchResultsWindow()->model();
        for (int i = 0; i < model.rowCount(); ++i) emails.append(model.user(i).email());
        return emails;
    }

    // A page is complete when the form is enabled again, a results window exists and that window
    // allows a new search. Until the first answer there may be no window, hence the null check
    // before it is used.
    bool pageDone() const {
        auto* results = form_->searchResultsWindow();
        return !form_->disabled() && results != nullptr && results->newSearchEnabled();
    }

    // Members are destroyed from the last to the first: the form goes before the rig whose
    // connection it points to, and the rig before the server it talks to.
    std::unique_ptr<e2e::DevServer> server_;
    std::unique_ptr<KivSessionRig> rig_;
    std::unique_ptr<KivSearchContactWindowController> form_;
};

// With 120 entries the pages hold 50, 50 and 20 rows. The last is not full, so its next-page
// button is off and the loop ends.
TEST_F(SearchStandIn, NextPageWalksTheDirectoryToTheEnd) {
    start(120);
    form_->searchButtonPressed();
    EXPECT_TRUE(form_->disabled());
    QSet<QString> seen;
    QList<int> pages;
    for (;;) {
        // A page that never arrives ends the test here instead of letting the loop read rows that
        // are not there.
        ASSERT_TRUE(kivtest::waitUntil([&] { return pageDone(); }, 10s));
        const QStringList page = shown();
        pages.append(int(page.size()));
        // A set drops duplicates, so 120 members at the end prove that no entry was skipped or
        // sent twice across pages.
        for (const QString& email : page) seen.insert(email);
        auto* results = form_->searchResultsWindow();
        if (!results->nextPageEnabled()) break;
        results->more50ContactsButtonPressed();
        // The press takes effect before any answer: the button goes off, which prevents a second
        // request, and the old rows vanish, so the next pass cannot count them again.
        EXPECT_FALSE(results->nextPageEnabled());
        EXPECT_EQ(results->model().rowCount(), 0);
    }
    EXPECT_EQ(pages, (QList<int>{50, 50, 20}));
    EXPECT_EQ(seen.size(), 120);
    EXPECT_TRUE(rig_->alerts.isEmpty());
}

// With exactly 50 entries the first page is full, so the button is enabled although nothing
// follows. The next answer is then empty and must give an alert and release the form.
TEST_F(SearchStandIn, AnEmptyLastPageSaysNothingWasFound) {
    start(50);
    form_->searchButtonPressed();
    ASSERT_TRUE(kivtest::waitUntil([&] { return pageDone(); }, 10s));
    ASSERT_TRUE(form_->searchResultsWindow()->nextPageEnabled());
    form_->searchResultsWindow()->more50ContactsButtonPressed();
    ASSERT_TRUE(kivtest::waitUntil([&] { return !rig_->alerts.isEmpty(); }, 10s));
    EXPECT_FALSE(form_->disabled());
}

// A way to end the session. It is a plain function pointer, so the lambdas in the table cannot
// capture and get the server and rig as arguments.
struct LostCase {
    const char* name;
    void (*lose)(e2e::DevServer& server, KivSessionRig& rig);
};

class SearchLost : public SearchStandIn, public ::testing::WithParamInterface<LostCase> {};

TEST_P(SearchLost, FormComesBackWhenTheSessionGoes) {
    start(5);
    // The stall has to be in place before the search starts. Otherwise the five entries would
    // arrive and enable the form without any lost session.
    ASSERT_EQ(server_->control("stall ann@kiv.test 30"), "ok");
    form_->searchButtonPressed();
    ASSERT_TRUE(form_->disabled());
    // The event loop runs for a while and the form must still be disabled. That shows the later
    // release comes from the session's end and not from an answer.
    kivtest::processEventsFor(300ms);
    ASSERT_TRUE(form_->disabled());
    GetParam().lose(*server_, *rig_);
    EXPECT_TRUE(kivtest::waitUntil([&] { return !form_->disabled(); }, 10s));
}

INSTANTIATE_TEST_SUITE_P(Ways, SearchLost,
                         ::testing::Values(LostCase{"ServerDropsTheSession",
                                                    [](e2e::DevServer& server, KivSessionRig&) {
                                                        ASSERT_EQ(
                                                            server.control("drop ann@kiv.test"),
                                                            "ok");
                                                    }},
                                           LostCase{"UserSignsOut",
                                                    [](e2e::DevServer&, KivSessionRig& rig) {
                                                        // The session ends from the client's side here,
                                                        // while the other case has the server cut it.
                                                        rig.statusMenu->goToOffline();
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

class AnketaStandIn : public SearchStandIn {
  protected:
    // Returns null for an e-mail that is not in the contact list, so callers assert the result
    // before using it.
    std::unique_ptr<KivContactAnketaWindowController> profileOf(const QString& email) {
        KivContactViewController* contact = rig_->contactList->contactWithEmail(email);
        if (contact == nullptr) return nullptr;
        KivContactAnketaWindowController::Services s;
        s.connection = rig_->connection.get();
        s.alerts = rig_.get();
        // Turns a contact, or null when the lookup found none, into the optional the window
        // expects. The service callbacks below copy this lambda because they outlive the function.
        auto listed = [](KivContactViewController* c) {
            return c == nullptr ? std::optional<KivContactAnketaWindowController::ListedContact>()
                                : KivContactAnketaWindowController::ListedContact{
                                      c->data().email(), c->data().alias(), int(c->contactId()),
                                      int(c->groupId())};
        };
        s.contactWithPhone = [this, listed](const QString& phone) {
            return listed(rig_->contactList->contactWithPhone(phone));
        };
        s.contactWithEmail = [this, listed](const QString& e) {
            return listed(rig_->contactList->contactWithEmail(e));
        };
        return std::make_unique<KivContactAnketaWindowController>(s, contact->data(),
                                                                  int(contact->groupId()));
    }
    std::string contactsOnServer() const { return server_->control("contacts ann@kiv.test"); }
};

TEST_F(AnketaStandIn, EditedPhonesAreSavedOnClose) {
    start(0);
    auto anketa = profileOf("bob@kiv.test");
    ASSERT_TRUE(anketa);
    ASSERT_TRUE(anketa->extraPhonesEditable());
    // Everything but the digits is removed and one plus is put in front for display. Saving drops
    // the plus again, so the stored phone is 7912345678.
    EXPECT_EQ(anketa->setExtraPhone(0, "+7 (912) 345-67-8"), "+7912345678");
    EXPECT_EQ(anketa->setExtraPhone(1, "5"), "+5");  // one digit: dropped on saving
    EXPECT_EQ(anketa->setExtraPhone(2, "44"), "+44");
    ASSERT_TRUE(anketa->windowShouldClose());
    // The dropped middle phone leaves no gap: the third field becomes the second stored phone.
    EXPECT_EQ(anketa->contactData().phones(true), (QStringList{"7912345678", "44"}));
    // The save reaches the server some time after the window closes, so its list is polled. The
    // phones are joined there by a comma.
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return contactsOnServer().find("7912345678,44") != std::string::npos; }, 10s))
        << contactsOnServer();
}

TEST_F(AnketaStandIn, APhoneOfAnotherContactKeepsTheWindowOpen) {
    start(0);
    auto anketa = profileOf("bob@kiv.test");
    ASSERT_TRUE(anketa);
    // The duplicate check looks the phone up in the contact list. Without this wait Cid's phone
    // might not have arrived, and the window would close with no conflict found.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return rig_->contactList->contactWithPhone("111222") != nullptr; }));
    anketa->setExtraPhone(1, "111222");
    QSignalSpy focus(anketa.get(), &KivContactAnketaWindowController::focusField);
    EXPECT_FALSE(anketa->windowShouldClose());
    ASSERT_EQ(focus.size(), 1);
    // The signal carries the index of the offending field, the same 1 that was passed to
    // setExtraPhone.
    EXPECT_EQ(focus[0][0].toInt(), 1);
    EXPECT_EQ(rig_->alerts.size(), 1);
    // A refused close must leave the contact unchanged; the rejected phone is not stored.
    EXPECT_TRUE(anketa->contactData().phones(true).isEmpty());
}

}  // namespace
