// The history browser and the history search reached through the client's
// own windows after signing in against the stand-in.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "KivApplicationController.h"
#include "KivContactActions.h"
#include "KivContactMenu.h"
#include "KivHistorySearchPanel.h"
#include "KivHistoryWindow.h"
#include "KivLoginWindow.h"
#include "KivMainWindow.h"
#include "KivMessageWindow.h"
#include "KivSettings.h"
#include "KivStatusButton.h"
#include "KivTestWait.h"
#include "e2e_support.h"

using namespace std::chrono_literals;

namespace {

// Walks the top-level widgets and keeps those that cast to the wanted type and are visible. A
// window that exists but is hidden is not counted, so the sizes checked below are numbers of
// windows on screen.
template <typename Window>
QList<Window*> visibleWindows() {
    QList<Window*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(w); window && window->isVisible())
            found.append(window);
    return found;
}

// Each case gets its own server, data folder and client. The constructor body uses the server's
// port and the folder's path, so both must be declared before the controller; in reverse, the
// controller is destroyed while they still exist.
class HistoryApp : public ::testing::Test {
  protected:
    HistoryApp() {
        // The setting is written and flushed before the controller is created on the same data
        // root, so the client finds it when it starts. The signIn method later picks this domain
        // in the login window.
        KivSettings settings(KivDataRoot(dir_.path()), KivSettings::globalFile());
        settings.set("service/publicMailDomains", "kiv.test");
        settings.flush();
        KivCommandLine options;
        options.dataRoot = dir_.path();
        options.server = {"127.0.0.1", server_.port()};
        app_ = std::make_unique<KivApplicationController>(options, 150ms);
        app_->applicationDidFinishLaunching();
    }

    // Signs in the way a user does, through the widgets of the login window, which are found by
    // object name. Signing in finishes later, so the last step waits until the status button shows
    // 1 and the connection is up.
    void signIn() {
        KivLoginWindow& login = app_->loginWindow();
        ASSERT_TRUE(kivtest::waitUntil([&] { return login.isVisible(); }, 5s));
        QTest::keyClicks(login.findChild<QLineEdit*>("login"), "ann");
        auto* domain = login.findChild<QComboBox*>("domain");
        domain->setCurrentIndex(domain->findText("@kiv.test"));
        QTest::keyClicks(login.findChild<QLineEdit*>("password"), "ann-secret");
        QTest::mouseClick(login.findChild<QPushButton*>("signIn"), Qt::LeftButton);
        ASSERT_TRUE(kivtest::waitUntil(
            [&] {
                return app_->mainWindow().statusButton().shownStatus() == 1 &&
                       app_->sharedConnection().connected();
            },
            10s));
    }

    // Declared first so that it has a port before the constructor body runs and is the last of the
    // three to go.
    e2e::DevServer server_;
    QTemporaryDir dir_;
    std::unique_ptr<KivApplicationController> app_;
};

TEST_F(HistoryApp, MainWindowActionOpensSearchAndContactMenuOpensThatContactsHistory) {
    // Before anyone signed in there is no history to search.
    app_->mainWindow().historySearchAction().trigger();
    EXPECT_TRUE(visibleWindows<KivHistorySearchPanel>().isEmpty());

    signIn();
    // The lookup gives null until the contact is known, which may be some time after signIn
    // returns. The lambda stores each result in echo, so when the wait succeeds the pointer is
    // already set.
    KivContactViewController* echo = nullptr;
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return (echo = app_->sharedContactsContainer().contactWithEmail("echo@kiv.test")); },
        10s));

    // The same action that did nothing before signing in must now open exactly one panel. No
    // events are processed in between, so the panel has to be visible when trigger returns.
    app_->mainWindow().historySearchAction().trigger();
    EXPECT_EQ(visibleWindows<KivHistorySearchPanel>().size(), 1);

    app_->contactActions().performAction(echo, ContactHistory, false);
    const QList<KivHistoryWindow*> histories = visibleWindows<KivHistoryWindow>();
    ASSERT_EQ(histories.size(), 1);
    EXPECT_TRUE(histories.first()->windowTitle().contains("Echo"))
        << histories.first()->windowTitle().toStdString();
}

// Here the history is opened from the conversation's own window and the test does not pass the
// contact again. The title check therefore shows that the window hands on the contact it was
// opened for.
TEST_F(HistoryApp, ConversationOpensItsContactsHistory) {
    signIn();
    KivContactViewController* echo = nullptr;
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return (echo = app_->sharedContactsContainer().contactWithEmail("echo@kiv.test")); },
        10s));
    app_->contactActions().performAction(echo, ContactSendMessage, false);
    ASSERT_NE(app_->messageWindow(), nullptr);
    app_->messageWindow()->historyAction()->trigger();
    const QList<KivHistoryWindow*> histories = visibleWindows<KivHistoryWindow>();
    ASSERT_EQ(histories.size(), 1);
    EXPECT_TRUE(histories.first()->windowTitle().contains("Echo"))
        << histories.first()->windowTitle().toStdString();
}

}  // namespace
