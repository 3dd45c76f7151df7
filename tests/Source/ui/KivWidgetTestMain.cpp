// Runs the window tests inside the event loop of a QApplication. Nothing
// reaches the machine's own buses: the session bus is a private one with no
// services (so saved passwords take the encrypted file). With
// KIV_TEST_XVFB=1 the windows go to a virtual X display of their own instead
// of the offscreen platform.
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "KivPrivateSessionBus.h"
#include "KivXvfbDisplay.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("KIV_STRICT_THREADS", "1");
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    std::unique_ptr<KivXvfbDisplay> display;
    if (qEnvironmentVariable("KIV_TEST_XVFB") == "1") {
        display = std::make_unique<KivXvfbDisplay>(QSize(1280, 1024));
        if (!display->started()) {
            fprintf(stderr, "no virtual display: %s\n", qPrintable(display->error()));
            return 1;
        }
        display->exportDisplay();
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    KivPrivateSessionBus bus;
    if (bus.started()) {
        bus.exportAsSessionBus();
    } else {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    QApplication app(argc, argv);
    int result = 1;
    QTimer::singleShot(0, &app, [&] {
        result = RUN_ALL_TESTS();
        app.exit(result);
    });
    app.exec();
    return result;
}
