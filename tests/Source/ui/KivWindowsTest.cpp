// The client's windows driven like a user would, against the stand-in.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "KivApplicationController.h"
#include "KivLoginWindow.h"
#include "KivMainWindow.h"
#include "KivMessageBoxAlertPresenter.h"
#include "KivSettings.h"
#include "KivStatusButton.h"
#include "KivTestWait.h"
#include "KivTextFormat.h"
#include "e2e_support.h"
#include "string_numbers.h"

using namespace std::chrono_literals;

namespace {

// Names of every row, groups and contacts, in order.
QStringList rowNames(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    // Walks the tree depth first: a row's name is followed at once by the names of its own
    // children, so a group comes before its contacts. A parent without rows gives an empty list,
    // which ends the recursion.
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        names << index.data().toString() << rowNames(model, index);
    }
    return names;
}

// Signs a second client in off the main thread: the client's events share
// the core's event thread with the window's, which hands over to the main
// thread and must not find it blocked.
int loginElsewhere(e2e::Client& client, const std::string& login, const std::string& password) {
    // The value 1 means "not finished yet", so the wait below ends as soon as the worker stores
    // any other result.
    std::atomic<int> result{1};
    std::thread worker([&] { result = client.login(login, password); });
    // Waiting here instead of going straight to join() keeps the main thread available while the
    // login runs. The join must still come before the return, because the worker holds references
    // to the arguments and to result. If the 40 seconds run out, join() blocks until the login
    // call returns.
    kivtest::waitUntil([&] { return result != 1; }, 40s);
    worker.join();
    return result;
}

// Port 0 lets the system choose a free port. The number is read before the local server is
// destroyed on return, so the caller gets a port that was just given up and should refuse
// connections.
int closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();  // nothing listens once it is gone
}

// Runs the whole client in-process against its own server and its own temporary data directory, so
// tests share no accounts or settings. A test may write settings first, then calls start(). Until
// then app_ is null, and the helpers that go through it, such as text(), login() and
// shownStatus(), must not be used.
class WindowsTest : public ::testing::Test {
  protected:
    WindowsTest() {
        // The test world's accounts live at kiv.test.
        KivSettings settings(KivDataRoot(dir_.path()), KivSettings::globalFile());
        // Stored and flushed before start() builds the controller on the same data directory.
        // typeSignIn later looks for "@kiv.test" in the domain box.
        settings.set("service/publicMailDomains", "kiv.test,other.kiv.test");
        settings.flush();
    }

    // The server address and the data directory are handed over as command line options. Launching
    // is signalled by a direct call, because the test program has its own main flow.
    void start(int port, const QString& host = "127.0.0.1") {
        KivCommandLine options;
        options.dataRoot = dir_.path();
        options.server = {host, port};
        app_ = std::make_unique<KivApplicationController>(options, 150ms);
        app_->applicationDidFinishLaunching();
    }
    // The usual case, the fixture's own server. Tests that need a failing connection pass another
    // port.
    void start() { start(server_.port()); }

    QString text(int number) const { return app_->sharedLanguage().string(number); }
    KivLoginWindow& login() { return app_->loginWindow(); }
    template <typename T>
    T* field(const char* name) {
        // Widgets are found by object name, so renaming one in the window breaks the tests here.
        // The check is an EXPECT because gtest's ASSERT macros only work in functions returning
        // void; a missing widget is reported by name and null is returned.
        T* found = login().findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Signs in through the visible controls. An ASSERT that fails in here leaves only this helper,
    // not the calling test, so callers follow up with their own check of the outcome.
    void typeSignIn(const QString& name, const QString& password, bool save = false) {
        ASSERT_TRUE(kivtest::waitUntil([&] { return login().isVisible(); }, 5s));
        auto* account = field<QLineEdit>("login");
        // Key clicks add to what is already in the field, so a name filled in beforehand has to be
        // cleared first. The same goes for the password below.
        account->clear();
        QTest::keyClicks(account, name);
        auto* domain = field<QComboBox>("domain");
        domain->setCurrentIndex(domain->findText("@kiv.test"));
        auto* secret = field<QLineEdit>("password");
        secret->clear();
        QTest::keyClicks(secret, password);
        field<QCheckBox>("savePassword")->setChecked(save);
        QTest::mouseClick(field<QPushButton>("signIn"), Qt::LeftButton);
    }

    int shownStatus() { return app_->mainWindow().statusButton().shownStatus(); }
    // Both sides have to agree: a shown status of 1 without a connection, or a connection without
    // that status, does not count as signed in. In the tests below 9 is the status shown when
    // signed out and 8 the one shown while connecting is retried.
    bool signedIn() { return shownStatus() == 1 && app_->sharedConnection().connected(); }

    // Gives null when no alert appears within 20 seconds, so callers assert on the pointer before
    // using it.
    QMessageBox* awaitAlert() {
        EXPECT_TRUE(
            kivtest::waitUntil([&] { return app_->alerts().currentBox() != nullptr; }, 20s));
        return app_->alerts().currentBox();
    }

    void pickStatus(int tag) {
        KivStatusButton& button = app_->mainWindow().statusButton();
        // The menu is never opened on screen, so its signal is emitted by hand before the entries
        // are read.
        emit button.menuAboutToShow();
        for (QAction* action : button.statusMenu().actions()) {
            // Entries are matched by the number in their data rather than by their text, which
            // depends on the interface language. An action without data reads as 0, so 0 is no
            // usable tag here.
            if (action->data().toInt() == tag) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no status entry " << tag;
    }

    e2e::DevServer server_;
    QTemporaryDir dir_;
    // Declared last and therefore destroyed first, while the server and the data directory it uses
    // still exist.
    std::unique_ptr<KivApplicationController> app_;
};

TEST_F(WindowsTest, SignInShowsTheAccountOnlineAndRemembersIt) {
    start();
    typeSignIn("ann", "ann-secret");
    ASSERT_TRUE(kivtest::waitUntil([&] { return signedIn(); }, 10s));
    EXPECT_FALSE(login().isVisible());
    EXPECT_EQ(app_->mainWindow().statusButton().shownStatus(), 1);
    // Read back from the data directory rather than from the controller, so the account must
    // really have been stored. It is the full address, although only "ann" was typed.
    EXPECT_EQ(KivSettings::getOnly(KivDataRoot(dir_.path()), KivSettings::globalFile(),
                                   "general/last_account"),
              "ann@kiv.test");
    // The live list: the group and both contacts, Bob's status as the server tells it.
    const QAbstractItemModel* list = app_->mainWindow().contactView().model();
    // The contacts may arrive after the sign-in is complete, hence a second wait. If it fails, the
    // message prints the names that did arrive.
    ASSERT_TRUE(kivtest::waitUntil([&] { return rowNames(*list).contains("Bob"); }, 10s))
        << rowNames(*list).join(", ").toStdString();
    EXPECT_TRUE(rowNames(*list).contains("Echo"));
}

TEST_F(WindowsTest, LogoutByTheServerSignsOutAndSays) {
    start();
    typeSignIn("ann", "ann-secret");
    ASSERT_TRUE(kivtest::waitUntil([&] { return signedIn(); }, 10s));
    e2e::Client other("127.0.0.1", server_.port());
    // The same account signs in from a second client. A result of 0 is needed before looking for
    // the alert, as otherwise nothing would have ended the first session.
    ASSERT_EQ(loginElsewhere(other, "ann@kiv.test", "ann-secret"),
              0);  // the server ends our session
    QMessageBox* box = awaitAlert();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText(), text(lng::kLogoutSignedInElsewhere));
    // The alert and the status button need not change at the same moment, so the status gets a
    // wait of its own.
    EXPECT_TRUE(kivtest::waitUntil([&] { return shownStatus() == 9; }, 5s));
    EXPECT_FALSE(app_->sharedConnection().connected());
    box->defaultButton()->click();
}

TEST_F(WindowsTest, WrongPasswordIsReportedAndTheWindowComesBack) {
    start();
    typeSignIn("ann", "wrong-password");
    QMessageBox* box = awaitAlert();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText(), text(lng::kLoginRejected));
    EXPECT_FALSE(app_->sharedConnection().connected());
    box->defaultButton()->click();
    // Looked for only after the alert has been answered, with some time for the window to appear.
    EXPECT_TRUE(kivtest::waitUntil([&] { return login().isVisible(); }, 5s));
    EXPECT_EQ(shownStatus(), 9);
}

TEST_F(WindowsTest, UnreachableServerIsRetriedAndTheWindowSaysWhen) {
    start(closedPort());
    typeSignIn("ann", "ann-secret");
    // The expected text is built from the client's own format and error strings, so it fits
    // whichever language is active. Waiting for attempt number 2 proves that a retry took place,
    // which the first failure alone would not show.
    const QString secondFailed =
        KivTextFormat::fill(text(lng::kSignInFailedFormat), {"2", text(lng::kCannotConnect)});
    ASSERT_TRUE(
        kivtest::waitUntil([&] { return login().progressText().contains(secondFailed); }, 10s))
        << login().progressText().toStdString();
    // Takes the part of the format before its first placeholder, because the text filled in there
    // varies: "A %@ B" would give "A ".
    const QString nextAttempt = text(lng::kSignInNextAttemptFormat).section("%@", 0, 0);
    EXPECT_TRUE(login().progressText().contains(nextAttempt))
        << login().progressText().toStdString();
    EXPECT_FALSE(app_->mainWindow().connectionNote().isEmpty());
    EXPECT_EQ(shownStatus(), 8);
    EXPECT_EQ(app_->alerts().currentBox(), nullptr) << "retries are not reported as failures";

    // The click is delivered before mouseClick returns, and the checks below do not wait.
    // Cancelling therefore has to clear the progress, change the status and enable the button
    // within the click itself.
    QTest::mouseClick(field<QPushButton>("cancel"), Qt::LeftButton);
    EXPECT_TRUE(login().progressText().isEmpty());
    EXPECT_EQ(shownStatus(), 9);
    EXPECT_TRUE(field<QPushButton>("signIn")->isEnabled());
}

TEST_F(WindowsTest, StatusChangeIsShownToAnotherClient) {
    start();
    typeSignIn("ann", "ann-secret");
    ASSERT_TRUE(kivtest::waitUntil([&] { return signedIn(); }, 10s));
    e2e::Client bob("127.0.0.1", server_.port());
    // Bob has to be signed in before Ann changes her status, so that the change reaches him as an
    // event.
    ASSERT_EQ(loginElsewhere(bob, "bob@kiv.test", "bob-secret"), 0);

    // Two numberings meet here: the menu entry carries the tag 1012, while the status Bob receives
    // and the button shows afterwards is 2.
    pickStatus(1012);  // away
    std::optional<e2e::Event> seen;
    EXPECT_TRUE(kivtest::waitUntil(
        [&] {
            // A timeout of 0 ms makes each look at Bob's events a short one and leaves the waiting
            // to waitUntil. The event found is kept in seen, whose presence ends the wait.
            seen = bob.waitFor(
                [](const e2e::Event& e) {
                    return e.msg == ZOLM_CS_USER_STATUS && e.from == "ann@kiv.test" &&
                           e.status == 2;
                },
                0ms);
            return seen.has_value();
        },
        10s));
    EXPECT_EQ(app_->mainWindow().statusButton().shownStatus(), 2);
}

TEST_F(WindowsTest, SignOutAndInAgainWithTheSavedPassword) {
    start();
    // The last argument ticks the box for saving the password, which the second sign-in below
    // depends on.
    typeSignIn("ann", "ann-secret", true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return signedIn(); }, 10s));

    app_->mainWindow().signOutAction().trigger();
    EXPECT_TRUE(kivtest::waitUntil([&] { return !app_->sharedConnection().connected(); }, 5s));
    EXPECT_EQ(shownStatus(), 9);

    auto saved = [&] {
        return KivSettings::getOnly(KivDataRoot(dir_.path()),
                                    KivSettings::accountFile("ann@kiv.test"), "password");
    };
    // Saving answers later (the secret store is asked first).
    ASSERT_TRUE(kivtest::waitUntil([&] { return !saved().isEmpty(); }, 10s));
    // Only the absence of the plain text is checked, so the form in which the password is stored
    // may change without breaking this test.
    EXPECT_FALSE(saved().contains("ann-secret")) << "never stored in the clear";
    app_->mainWindow().signInAction().trigger();
    ASSERT_TRUE(kivtest::waitUntil([&] { return signedIn(); }, 10s));
    EXPECT_FALSE(login().isVisible()) << "the saved password signs in without asking";
}

TEST_F(WindowsTest, ReopeningWithAnUnseenMessageOpensItsConversation) {
    start();
    typeSignIn("ann", "ann-secret");
    ASSERT_TRUE(kivtest::waitUntil([&] { return signedIn(); }, 10s));
    KivContactListController& contacts = app_->sharedContactsContainer();
    // A spy records only what is emitted after its creation, so it is set up before the first
    // reopening. It then also proves that the first one asked for no conversation.
    QSignalSpy conversations(&contacts, &KivContactListController::conversationRequested);

    // Hidden first, as otherwise the visibility check after reopening would pass without the
    // window having been brought back.
    app_->mainWindow().hide();
    app_->applicationReopened();
    EXPECT_TRUE(app_->mainWindow().isVisible()) << "no event: the main window comes back";
    EXPECT_EQ(conversations.count(), 0);

    // Searching backwards from position 0 can only match at the start, so this tests that the
    // reply begins with "ok". The server sends the message on Bob's behalf, with no client signed
    // in for him.
    ASSERT_EQ(server_.control("send bob@kiv.test ann@kiv.test Are you there?").rfind("ok", 0), 0u);
    // Reopening before the message has been counted would take the path without events and show
    // the main window instead.
    ASSERT_TRUE(kivtest::waitUntil([&] { return contacts.eventsCount() > 0; }, 10s));
    app_->applicationReopened();
    ASSERT_EQ(conversations.count(), 1);
    // The first argument of the first recorded signal, which names the sender of the unseen
    // message.
    EXPECT_EQ(conversations.at(0).at(0).toString(), "bob@kiv.test");
}

struct LanguageCase {
    const char* name;
    const char* setting;  // language/language; empty: none stored
    const char* title;    // the sign-in window's title
};

class InterfaceLanguageTest : public WindowsTest,
                              public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(InterfaceLanguageTest, FollowsTheSettings) {
    // Tests the first character, so an empty setting means that no value is written at all, not
    // that an empty one is. The value must be on disk before start() creates the controller.
    if (*GetParam().setting) {
        KivSettings settings(KivDataRoot(dir_.path()), KivSettings::globalFile());
        settings.set("language/language", GetParam().setting);
        settings.flush();
    }
    start();
    // The title is compared with fixed text because it decides which language is really shown. The
    // button below is compared with the client's own string table, which would agree with it even
    // in the wrong language.
    EXPECT_EQ(login().windowTitle(), QString::fromUtf8(GetParam().title));
    EXPECT_EQ(field<QPushButton>("signIn")->text(), text(lng::kSignInButton));
}

// The case names become part of the test names, where gtest allows no spaces or punctuation. Index
// 7 expects the same title as no setting, so an unknown index must not leave the texts empty.
INSTANTIATE_TEST_SUITE_P(Languages, InterfaceLanguageTest,
                         ::testing::Values(LanguageCase{"RussianByDefault", "", "Вход"},
                                           LanguageCase{"English", "1", "Sign in"},
                                           LanguageCase{"UnknownIndexKeepsRussian", "7", "Вход"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowsTest, EveryControlHasAnAccessibleName) {
    start();
    // findChildren goes through all levels, so controls inside nested panels are covered too.
    // Everything it returns has a parent, which is why parent() is used below without a null
    // check.
    QList<QWidget*> widgets = app_->mainWindow().findChildren<QWidget*>();
    widgets += login().findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const bool control = qobject_cast<QAbstractButton*>(widget) ||
                             qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
                             qobject_cast<QAbstractItemView*>(widget);
        // Qt's own helpers (the line edits' clear buttons, the menu bar's
        // overflow button, the tree's hidden header) are not ours to name.
        if (!control || widget->objectName().startsWith("qt_") || widget->inherits("QHeaderView") ||
            widget->parent()->inherits("QLineEdit") || widget->inherits("QToolBarExtension"))
            continue;
        // Buttons are let through here because their text can serve as the name. The next check
        // catches those with neither: a button with the text "OK" and no accessible name passes
        // both, while a line edit without a name fails here.
        EXPECT_FALSE(widget->accessibleName().isEmpty() && !qobject_cast<QAbstractButton*>(widget))
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_FALSE(button->accessibleName().isEmpty() && button->text().isEmpty())
                << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        }
    }
}

}  // namespace

namespace {

// Presents two alerts in a row without answering the first. The second has to wait its turn, and
// each callback must receive the answer to its own alert.
TEST(MessageBoxAlerts, OneAtATimeAndAnswersWithTheButtonPressed) {
    KivMessageBoxAlertPresenter presenter;
    std::vector<int> answers;
    KivAlert first;
    first.title = "First";
    first.buttons = {"Yes", "No"};
    KivAlert second;
    second.title = "Second";
    second.checkBoxText = "Remember";
    presenter.present(first, [&](const KivAlertAnswer& a) { answers.push_back(a.button); });
    presenter.present(second, [&](const KivAlertAnswer& a) {
        // Folds the tick into the number: button 0 gives 10 with the box ticked and 0 without it,
        // so one value proves both parts of the answer.
        answers.push_back(a.checkBoxChecked ? 10 + a.button : a.button);
    });
    QMessageBox* box = presenter.currentBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "First");
    box->buttons().at(1)->click();  // "No"
    // There may be no box at all for a moment between the two alerts, so the condition asks for
    // one that exists and differs from the first.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return presenter.currentBox() && presenter.currentBox() != box; }, 2s));
    EXPECT_EQ(answers, std::vector<int>{1});
    QMessageBox* next = presenter.currentBox();
    EXPECT_EQ(next->text(), "Second");
    next->checkBox()->setChecked(true);
    // The second alert names no buttons and still has to offer a default one. Pressing it answers
    // 0, and with the tick that makes the 10 expected below.
    next->defaultButton()->click();
    EXPECT_TRUE(kivtest::waitUntil([&] { return answers.size() == 2; }, 2s));
    EXPECT_EQ(answers.back(), 10);
}

}  // namespace
