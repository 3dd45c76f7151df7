// Runs every test case from inside the Qt event loop of an offscreen
// QGuiApplication, so that queued calls, timers and sockets work as they do
// in the client. Model code called from a wrong thread aborts the test.
// The machine's own buses are out of reach: a test that needs a bus starts a
// private one (KivPrivateSessionBus) and points the variables there.
#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KIV_STRICT_THREADS", "1");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kiv-test-no-session-bus");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kiv-test-no-system-bus");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    int result = 1;
    QTimer::singleShot(0, &app, [&] {
        result = RUN_ALL_TESTS();
        app.exit(result);
    });
    app.exec();
    return result;
}
