// Pictures of the sign-in window and the main window, in the light and the
// dark palette, for a person to look at: written under the build tree by a
// client signed in to the demo world on a virtual display.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include "KivApplicationController.h"
#include "KivLoginWindow.h"
#include "KivMainWindow.h"
#include "KivTestWait.h"
#include "e2e_support.h"

using namespace std::chrono_literals;

namespace {

// Starts from a default QPalette and replaces only the roles named below, so a role left out here
// keeps its default colour in the dark pictures.
QPalette darkPalette() {
    QPalette dark;
    const QColor window(0x2b, 0x2d, 0x31), base(0x1e, 0x1f, 0x22), text(0xe6, 0xe6, 0xe6);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9e, 0xa6));
    dark.setColor(QPalette::Highlight, QColor(0x35, 0x74, 0xc4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    // setColor without a colour group writes all groups at once, so the Disabled greys must come
    // after the general colours; set earlier, they would be overwritten by the normal text colour.
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    return dark;
}

// A file that can't be opened is only a recorded failure, because a function that returns a value
// can't use ASSERT; the server is then started with an empty text.
std::string demoWorld() {
    QFile file(qEnvironmentVariable("KIV_SOURCE_DIR") + "/resources/demo-world.json");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

// Lets events run for 300 ms after raising the window, so that a palette set just before is
// painted when the picture is taken. A failed write is recorded and the remaining pictures are
// still made.
void save(QWidget& window, const QString& name) {
    window.raise();
    kivtest::processEventsFor(300ms);
    const QString path = QDir(KIV_SCREENSHOT_DIR).filePath(name + ".png");
    EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    std::printf("screenshot: %s\n", qPrintable(path));
}

TEST(Screenshots, SignInAndMainWindowLightAndDark) {
    QDir().mkpath(KIV_SCREENSHOT_DIR);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // Read after the style is set, because the standard palette belongs to the style in use.
    const QPalette light = QApplication::style()->standardPalette();
    e2e::DevServer server(demoWorld(), "off");
    QTemporaryDir dir;
    KivCommandLine options;
    options.dataRoot = dir.path();
    options.server = {"127.0.0.1", server.port()};
    // Declared after the server and the temporary folder, so it is destroyed before them and never
    // outlives its data root.
    auto app = std::make_unique<KivApplicationController>(options, 300ms);
    app->applicationDidFinishLaunching();

    KivLoginWindow& login = app->loginWindow();
    ASSERT_TRUE(kivtest::waitUntil([&] { return login.isVisible(); }, 5s));
    login.findChild<QLineEdit*>("login")->setText("demo");
    login.findChild<QLineEdit*>("password")->setText("demo-password");
    for (const auto& [palette, suffix] :
         {std::pair{light, "light"}, std::pair{darkPalette(), "dark"}}) {
        QApplication::setPalette(palette);
        save(login, QString("sign-in-window-") + suffix);
    }
    // The main window is to be filled and first pictured in light colours, so the dark palette
    // must not stay behind.
    QApplication::setPalette(light);
    login.findChild<QPushButton*>("signIn")->click();

    KivMainWindow& window = app->mainWindow();
    window.resize(360, 620);
    QTreeView& list = window.contactView();
    // The model pointer is tested first because the view may have none yet. Rows alone are not
    // enough: the sign-in window must be gone too.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return list.model() && list.model()->rowCount() > 0 && !login.isVisible(); }, 15s));
    kivtest::processEventsFor(6s);  // the first presence batch
    for (const auto& [palette, suffix] :
         {std::pair{light, "light"}, std::pair{darkPalette(), "dark"}}) {
        QApplication::setPalette(palette);
        save(window, QString("main-window-") + suffix);
    }
    QApplication::setPalette(light);

    window.aboutAction().trigger();
    // Looked up straight after the trigger with no wait, so the action has to create the window,
    // as a descendant of the main window, before it returns.
    QWidget* about = window.findChild<QWidget*>("aboutWindow");
    ASSERT_NE(about, nullptr);
    save(*about, "about-window");
}

}  // namespace
