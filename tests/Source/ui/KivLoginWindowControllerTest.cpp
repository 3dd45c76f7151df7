/*
 * Checks how a typed login becomes an account name, which characters are accepted, and how the
 * controller carries a sign-in from the first press to its outcome. The controller is wired to
 * fakes for the connection, store, presence, alerts and view, so a case sets up what is typed or
 * stored and then reads back what was recorded. An attempt stays pending until the case ends it
 * with connection.finish, where 0 is success and the negative codes used here are failures. For
 * that reason awaitAttempt must come before each finish. The attempts themselves are started by a
 * short timer, so the cases let the event loop run to see them or to show that none follow.
 */
#include "KivLoginWindowController.h"

#include <gtest/gtest.h>

#include "KivAccountName.h"
#include "KivTestWait.h"
#include "SignInFakes.h"

using namespace std::chrono_literals;

namespace {

struct ComposeCase {
    const char* name;
    const char* typed;
    const char* entry;
    const char* account;  // nullptr: refused
};

class ComposeTest : public ::testing::TestWithParam<ComposeCase> {};

// An empty optional means the login was refused, which is why a null account in the case is
// checked with has_value and not compared as text.
TEST_P(ComposeTest, AccountFromTypedLogin) {
    const ComposeCase& c = GetParam();
    const auto account = KivAccountName::compose(c.typed, c.entry, KivServiceDomains::defaults());
    if (c.account) {
        ASSERT_TRUE(account.has_value());
        EXPECT_EQ(*account, QString(c.account));
    } else {
        EXPECT_FALSE(account.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Logins, ComposeTest,
    ::testing::Values(
        ComposeCase{"NameGetsChosenDomain", "anna", "@inbox.quorla.test", "anna@inbox.quorla.test"},
        ComposeCase{"FullAddressKept", "anna@list.quorla.test", "@quorla.test",
                    "anna@list.quorla.test"},
        ComposeCase{"CorporateAccepted", "boss@corp.quorla.test", "@quorla.test",
                    "boss@corp.quorla.test"},
        ComposeCase{"OtherDomainRefused", "anna@example.org", "@quorla.test", nullptr},
        ComposeCase{"TwoAtsGetDomain", "a@b@c", "@quorla.test", "a@b@c@quorla.test"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ValidityCase {
    const char* name;
    const char* login;
    const char* password;
    bool valid;
};

class ValidityTest : public ::testing::TestWithParam<ValidityCase> {};

// One call judges login and password together, so a bad character in either of them makes the pair
// invalid.
TEST_P(ValidityTest, AllowedCharacters) {
    const ValidityCase& c = GetParam();
    EXPECT_EQ(KivAccountName::loginIsValid(c.login, c.password), c.valid);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, ValidityTest,
    ::testing::Values(ValidityCase{"Plain", "anna.k_1-2", "secret-9", true},
                      ValidityCase{"UpperCaseIsLowered", "Anna", "SeCrEt", true},
                      ValidityCase{"SpaceInPassword", "anna", "two words", false},
                      ValidityCase{"PunctuationInPassword", "anna", "pass!", false},
                      ValidityCase{"CyrillicLogin", "анна", "secret", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The controller is declared after the fakes it is given, so it is destroyed before them and
// cannot reach a fake that is already gone.
class LoginControllerTest : public ::testing::Test {
  protected:
    LoginControllerTest() {
        KivLoginWindowController::Config config;
        // A short interval lets several retries pass within a few milliseconds. The fixed waits in
        // the cases are multiples of it: 50 ms leaves room for about five ticks.
        config.retryInterval = 10ms;
        config.registerUrl = "http://quorla.test/register";
        // Texts are replaced by their number, so 1027 becomes "text1027" and a case can check
        // which message was chosen without depending on its wording.
        controller = std::make_unique<KivLoginWindowController>(
            connection, store, presence, alerts, [](int n) { return QString("text%1").arg(n); },
            config);
        controller->setView(&view);
    }

    // Waits until an attempt is in flight and returns its number (1-based).
    size_t awaitAttempt() {
        // Requiring exactly one pending attempt makes overlapping attempts fail too. The call
        // count must also have grown since the last time, otherwise an attempt that was already
        // handled would be taken for a new one.
        const size_t before = handled;
        EXPECT_TRUE(kivtest::waitUntil([&] { return connection.pending.size() == 1; }, 2s));
        handled = connection.calls.size();
        EXPECT_GT(handled, before);
        return handled;
    }

    FakeConnection connection;
    FakeStore store;
    FakePresence presence;
    FakeAlerts alerts;
    FakeView view;
    std::unique_ptr<KivLoginWindowController> controller;
    // Number of attempts that earlier awaitAttempt calls have already returned.
    size_t handled = 0;
};

struct RefusalCase {
    const char* name;
    const char* login;
    const char* password;
    int text;
};

class SignInRefusalTest : public LoginControllerTest,
                          public ::testing::WithParamInterface<RefusalCase> {};

// The event loop runs for several intervals before the checks, so an attempt started late by the
// timer would be noticed as well.
TEST_P(SignInRefusalTest, RefusedWithAlertAndNotAttempted) {
    const RefusalCase& c = GetParam();
    view.typed = {c.login, c.password, "@quorla.test", false};
    controller->buttonLoginPressed();
    kivtest::processEventsFor(50ms);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].text, QString("text%1").arg(c.text));
    EXPECT_EQ(alerts.shown[0].title, QString("text1000"));
    EXPECT_TRUE(connection.calls.empty());
    EXPECT_TRUE(view.visible) << "the window comes back after the alert";
    EXPECT_FALSE(controller->loginPerformed());
}

// A missing login or password gives text 1027. Input that is present but not acceptable, by its
// characters or by its domain, gives 1015.
INSTANTIATE_TEST_SUITE_P(
    Input, SignInRefusalTest,
    ::testing::Values(RefusalCase{"EmptyLogin", "", "secret", 1027},
                      RefusalCase{"EmptyPassword", "anna", "", 1027},
                      RefusalCase{"SpaceInPassword", "anna", "two words", 1015},
                      RefusalCase{"UnsupportedDomain", "anna@example.org", "secret", 1015}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one successful sign-in from the button to the stored results. The checks come straight
// after finish with no events processed, so the controller has to do its recording within that
// call.
TEST_F(LoginControllerTest, TypedNameSignsInWithChosenDomainAndRecordsOutcome) {
    view.typed = {"anna", "secret", "@inbox.quorla.test", true};
    controller->buttonLoginPressed();
    awaitAttempt();
    EXPECT_EQ(connection.calls[0].login, "anna@inbox.quorla.test");
    EXPECT_EQ(connection.calls[0].status, 1);
    EXPECT_EQ(view.progress.state, KivSignInProgress::State::connecting);
    connection.finish(0);

    EXPECT_TRUE(controller->loginPerformed());
    EXPECT_EQ(store.last, "anna@inbox.quorla.test");
    // The fake store keys its values as account, a bar, then the setting's name.
    EXPECT_EQ(store.values.value("anna@inbox.quorla.test|lastStatus"), "1");
    // The password is kept because the last field of view.typed, the save box, is true here; the
    // next case turns it off.
    EXPECT_EQ(store.passwords.value("anna@inbox.quorla.test"), "secret");
    EXPECT_TRUE(presence.calls.contains("signedIn anna@inbox.quorla.test 1"));
    EXPECT_FALSE(view.visible);
    EXPECT_EQ(view.progress.state, KivSignInProgress::State::idle);
}

TEST_F(LoginControllerTest, SaveBoxOffRemovesStoredPasswordBeforeSigningIn) {
    store.passwords["anna@quorla.test"] = "old";
    view.typed = {"anna", "secret", "@quorla.test", false};
    controller->buttonLoginPressed();
    // Checked before any attempt is awaited: the old password goes with the button press itself,
    // whatever the server answers later. The second check shows that a successful sign-in does not
    // put it back.
    EXPECT_FALSE(store.passwords.contains("anna@quorla.test"));
    awaitAttempt();
    connection.finish(0);
    EXPECT_FALSE(store.passwords.contains("anna@quorla.test"));
}

// Eight rounds are used because a rejected login stops after five, so passing the fifth shows that
// result -5 has no such limit. After each failure the view holds the number of the attempt just
// made, its result and a valid time for the next one.
TEST_F(LoginControllerTest, UnreachableServerIsRetriedWithoutEndAndShowsNextAttempt) {
    controller->login("anna@quorla.test", "secret", 1, {});
    for (int attempt = 1; attempt <= 8; ++attempt) {
        EXPECT_EQ(awaitAttempt(), static_cast<size_t>(attempt));
        connection.finish(-5);
        EXPECT_EQ(view.progress.state, KivSignInProgress::State::waiting);
        EXPECT_EQ(view.progress.attempt, attempt);
        EXPECT_EQ(view.progress.lastResult, -5);
        EXPECT_TRUE(view.progress.nextAttempt.isValid());
    }
    EXPECT_TRUE(connection.errorsShown.isEmpty());
    controller->buttonCancelPressed();
    // Several intervals pass here, so a retry that was still scheduled when Cancel was pressed
    // would show up as a ninth call.
    kivtest::processEventsFor(50ms);
    EXPECT_EQ(connection.calls.size(), 8u) << "no attempt after cancelling";
    EXPECT_EQ(view.progress.state, KivSignInProgress::State::idle);
}

// Result -8 is retried without a report until the fifth attempt fails; then the error is shown
// once, presence goes offline and the window returns. The last account stays empty because this
// sign-in never succeeded.
TEST_F(LoginControllerTest, RejectedLoginIsTriedFiveTimesThenReported) {
    controller->login("anna@quorla.test", "wrong", 1, {});
    for (int attempt = 1; attempt <= 5; ++attempt) {
        awaitAttempt();
        connection.finish(-8);
    }
    // Leaves time for a sixth attempt, so the count of five below means that the controller really
    // stopped.
    kivtest::processEventsFor(50ms);
    EXPECT_EQ(connection.calls.size(), 5u);
    EXPECT_EQ(connection.errorsShown, QList<int>{-8});
    EXPECT_FALSE(controller->loginPerformed());
    EXPECT_TRUE(presence.calls.endsWith("offline"));
    EXPECT_TRUE(view.visible);
    EXPECT_TRUE(store.last.isEmpty());
}

TEST_F(LoginControllerTest, SlowAttemptIsNotOverlappedByTicks) {
    controller->login("anna@quorla.test", "secret", 1, {});
    awaitAttempt();
    kivtest::processEventsFor(80ms);  // several ticks while the attempt runs
    EXPECT_EQ(connection.calls.size(), 1u);
    connection.finish(0);
    EXPECT_TRUE(controller->loginPerformed());
}

// Cancelling does not take back an attempt that is already running, so its success can still
// arrive afterwards. The controller must then drop the connection and record nothing, or the user
// would be signed in after having cancelled.
TEST_F(LoginControllerTest, CancelledAttemptThatSucceedsLaterIsDisconnected) {
    controller->login("anna@quorla.test", "secret", 1, {});
    awaitAttempt();
    controller->buttonCancelPressed();
    connection.finish(0);
    EXPECT_FALSE(controller->loginPerformed());
    EXPECT_FALSE(connection.isConnected);
    EXPECT_TRUE(store.last.isEmpty());
}

struct SequenceCase {
    const char* name;
    const char* storedStatus;
    const char* storedTitle;
    int expectedStatus;
    const char* expectedTitle;
};

class SignInSequenceTest : public LoginControllerTest,
                           public ::testing::WithParamInterface<SequenceCase> {};

// A null menu item means signing in with the last used account. Status, title and password all
// come from the store and nothing is typed. As the account does not change, the contact windows
// stay open.
TEST_P(SignInSequenceTest, StoredStatusAndSavedPassword) {
    const SequenceCase& c = GetParam();
    store.last = "anna@quorla.test";
    store.passwords["anna@quorla.test"] = "secret";
    store.values["anna@quorla.test|lastStatus"] = c.storedStatus;
    store.values["anna@quorla.test|lastStatusTitle"] = c.storedTitle;
    controller->loginWithAccountMenuItemPressed(nullptr);
    awaitAttempt();
    EXPECT_EQ(connection.calls[0].status, c.expectedStatus);
    EXPECT_EQ(connection.calls[0].title, QString(c.expectedTitle));
    EXPECT_EQ(connection.calls[0].passwd, "secret");
    EXPECT_FALSE(presence.calls.contains("closeWindows"));
}

// Stored values 2 and 31 are used together with their titles. The values 0 and 3, and an empty
// one, turn into 1, and the title is dropped with them: "3" with "Odd" signs in as 1 with no
// title.
INSTANTIATE_TEST_SUITE_P(Statuses, SignInSequenceTest,
                         ::testing::Values(SequenceCase{"Away", "2", "Away", 2, "Away"},
                                           SequenceCase{"CustomWithTitle", "31", "Working", 31,
                                                        "Working"},
                                           SequenceCase{"ZeroBecomesOnline", "0", "Gone", 1, ""},
                                           SequenceCase{"ThreeBecomesOnline", "3", "Odd", 1, ""},
                                           SequenceCase{"NoneStoredIsOnline", "", "", 1, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The picked status is in the store before the attempt is awaited, so it is remembered even if
// signing in fails.
TEST_F(LoginControllerTest, StatusPickedWhileSignedOutIsStoredAndUsed) {
    store.last = "anna@quorla.test";
    store.passwords["anna@quorla.test"] = "secret";
    KivSignInMenuItem item;
    item.kind = KivSignInMenuItem::Kind::status;
    item.status = 5;
    item.title = "Busy";
    controller->loginWithAccountMenuItemPressed(&item);
    EXPECT_EQ(store.values.value("anna@quorla.test|lastStatus"), "5");
    EXPECT_EQ(store.values.value("anna@quorla.test|lastStatusTitle"), "Busy");
    awaitAttempt();
    EXPECT_EQ(connection.calls[0].status, 5);
    EXPECT_EQ(connection.calls[0].title, "Busy");
}

// The item names an account other than the last one, so the windows belonging to the old account
// are closed during the call, before the new attempt is made. The password is looked up under the
// new account.
TEST_F(LoginControllerTest, AnotherAccountClosesContactWindows) {
    store.last = "anna@quorla.test";
    store.passwords["boris@quorla.test"] = "secret";
    KivSignInMenuItem item;
    item.kind = KivSignInMenuItem::Kind::accountStatus;
    item.account = "boris@quorla.test";
    item.status = 7;
    controller->loginWithAccountMenuItemPressed(&item);
    EXPECT_TRUE(presence.calls.contains("closeWindows"));
    awaitAttempt();
    EXPECT_EQ(connection.calls[0].login, "boris@quorla.test");
    EXPECT_EQ(connection.calls[0].status, 7);
}

// Without a password no attempt can be made, so the window opens with the account split at the at
// sign: "boss" as the name and "@corp.quorla.test" added at the end of the domain list. The chosen
// index is then the last one, size minus 1.
TEST_F(LoginControllerTest, WithoutSavedPasswordTheWindowShowsTheAccount) {
    store.last = "boss@corp.quorla.test";
    store.values["boss@corp.quorla.test|lastStatus"] = "2";
    controller->loginWithAccountMenuItemPressed(nullptr);
    kivtest::processEventsFor(30ms);
    EXPECT_TRUE(connection.calls.empty());
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.shownName, "boss");
    EXPECT_EQ(view.shownDomains.last(), "@corp.quorla.test") << "corporate domain listed";
    EXPECT_EQ(view.shownChosen, view.shownDomains.size() - 1);
    EXPECT_EQ(controller->lastStatus(), 2);
}

// With no last account there is nothing to sign in with, and the request for a new account must be
// the only call made to presence.
TEST_F(LoginControllerTest, NoAccountOffersANewOne) {
    controller->loginWithAccountMenuItemPressed(nullptr);
    EXPECT_EQ(presence.calls, QStringList{"newAccount"});
}

// Just one page may be opened: the second link has no address in the fixture's configuration and
// must do nothing.
TEST_F(LoginControllerTest, LinksOpenConfiguredPages) {
    controller->linkPressed(KivLoginWindowController::Link::registration);
    controller->linkPressed(KivLoginWindowController::Link::why);  // not configured
    EXPECT_EQ(connection.opened, QStringList{"http://quorla.test/register"});
}

}  // namespace
