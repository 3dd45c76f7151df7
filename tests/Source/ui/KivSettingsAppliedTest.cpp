// The settings window inside the client: opened from the main window's
// command, and the common options applied when their page is left.
#include "KivApplicationController.h"
#include "KivCommandLine.h"
#include "KivMainWindow.h"
#include "KivSettingsWindow.h"
#include "KivTestWait.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(SettingsInTheClient, StartAtLoginFollowsTheCommonPage) {
    QTemporaryDir dataRoot;
    QTemporaryDir configHome;
    // Set before the client is created, so that the autostart entry goes to a temporary folder and
    // not to the configuration of whoever runs the test.
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    QTcpServer closed;
    // Port 0 asks the system for a free port. Its number is read while the socket still listens,
    // then the socket is closed so that the client finds no server there.
    closed.listen(QHostAddress::LocalHost, 0);
    KivCommandLine options;
    options.dataRoot = dataRoot.path();
    options.server = {"127.0.0.1", closed.serverPort()};
    closed.close();
    KivApplicationController app(options, 150ms);
    app.applicationDidFinishLaunching();

    app.mainWindow().settingsAction().trigger();
    auto* window = app.mainWindow().findChild<KivSettingsWindow*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return window->isVisible(); }, 5s));
    auto* tabs = window->findChild<QTabWidget*>();
    auto* autoStart = window->findChild<QCheckBox*>("autoStart");
    ASSERT_TRUE(autoStart->isChecked());
    const QString entry = configHome.path() + "/autostart/kiv.desktop";

    autoStart->setChecked(false);
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(QFile::exists(entry));
    // Back on the common page, the box is ticked again and the window closed without changing
    // tabs: closing has to apply the current page too.
    tabs->setCurrentIndex(0);
    autoStart->setChecked(true);
    ASSERT_TRUE(window->close());
    EXPECT_TRUE(QFile::exists(entry));
    qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace
