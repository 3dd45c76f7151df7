/*
 * Checks where KivIdleTime takes the idle time from and what it answers, with a virtual X server
 * and a private session bus in place of the desktop. WAYLAND_DISPLAY steers the choice: the X11
 * case unsets it and makes input with xdotool, while the Wayland case sets it and brings up two
 * bus services in turn. The source is read right after construction, so the variable and the
 * services have to be in place before a KivIdleTime is built.
 */
#include "KivIdleTime.h"
#include "KivPrivateSessionBus.h"
#include "KivTestProcess.h"
#include "KivTestWait.h"
#include "KivXvfbDisplay.h"

#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Waits for xdotool to exit, so the input has been sent when the caller reads the idle time. A
// failed ASSERT leaves only this helper; the calling test goes on.
void runXdotool(const KivXvfbDisplay& display, const QStringList& arguments) {
    kivtest::TestProcess xdotool;
    ASSERT_TRUE(xdotool.start(QStringLiteral("xdotool"), arguments, display.environment()));
    ASSERT_TRUE(xdotool.process().waitForFinished(5000));
    ASSERT_EQ(xdotool.process().exitCode(), 0);
}

}  // namespace

TEST(IdleTime, CountsFromTheLastInputOnX11) {
    KivXvfbDisplay display;
    ASSERT_TRUE(display.started()) << display.error().toStdString();
    qunsetenv("WAYLAND_DISPLAY");
    KivIdleTime idle(display.display(), QDBusConnection(QString()));
    ASSERT_EQ(idle.source(), KivIdleTime::Source::x11);

    runXdotool(display,
               {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100")});
    // Leaves 200 ms of slack over the 1000 ms expected below.
    kivtest::processEventsFor(1200ms);
    EXPECT_GE(idle.idleTime(), 1000ms);

    runXdotool(display,
               {QStringLiteral("mousemove_relative"), QStringLiteral("5"), QStringLiteral("5")});
    EXPECT_LT(idle.idleTime(), 500ms) << "a mouse move ends the idle time";
    // Idle time has to build up again, or a small value after the key press could still be due to
    // the mouse move.
    kivtest::processEventsFor(1200ms);
    runXdotool(display, {QStringLiteral("key"), QStringLiteral("shift")});
    EXPECT_LT(idle.idleTime(), 500ms) << "a key press ends the idle time";
}

namespace {

// The compositor's idle monitor and the freedesktop screen saver as the bus
// shows them, each answering with a fixed idle time. They answer on a thread
// of their own, since the idle time is asked with a blocking call.
class MutterIdleMonitor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")

  public Q_SLOTS:
    // Differs from the screen saver's 1234, so the number alone tells which service answered.
    qulonglong GetIdletime() { return 4321; }
};

class FreedesktopScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

  public Q_SLOTS:
    // Goes over the bus as a 32-bit unsigned integer, while the idle monitor's qulonglong goes as
    // a 64-bit one, so the two replies differ in type.
    uint GetSessionIdleTime() { return 1234; }
};

}  // namespace

TEST(IdleTime, AsksTheCompositorFirstOnWayland) {
    KivPrivateSessionBus bus;
    ASSERT_TRUE(bus.started());
    KivXvfbDisplay display;
    ASSERT_TRUE(display.started());
    qputenv("WAYLAND_DISPLAY", "wayland-kiv-test");
    QThread services;
    services.start();
    FreedesktopScreenSaver saver;
    saver.moveToThread(&services);
    QDBusConnection saverBus = bus.connect(QStringLiteral("saver"));
    ASSERT_TRUE(saverBus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                        QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(saverBus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    {
        // The block ends this object before the compositor's service appears; the one built
        // further down makes its choice afresh.
        KivIdleTime idle(display.display(), bus.connect());
        EXPECT_EQ(idle.source(), KivIdleTime::Source::screenSaver) << "the X server was asked";
        EXPECT_EQ(idle.idleTime(), 1234ms);
    }

    MutterIdleMonitor mutter;
    mutter.moveToThread(&services);
    QDBusConnection mutterBus = bus.connect(QStringLiteral("mutter"));
    ASSERT_TRUE(mutterBus.registerObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                         &mutter, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(mutterBus.registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor")));
    KivIdleTime idle(display.display(), bus.connect());
    EXPECT_EQ(idle.source(), KivIdleTime::Source::mutter);
    EXPECT_EQ(idle.idleTime(), 4321ms);

    // The compositor went away: no answer is no idle time.
    mutterBus.unregisterService(QStringLiteral("org.gnome.Mutter.IdleMonitor"));
    // The screen saver is still registered and would answer 1234, so zero shows that there is no
    // fallback to it once the source is chosen.
    EXPECT_EQ(idle.idleTime(), 0ms);
    qunsetenv("WAYLAND_DISPLAY");
    // A QThread must have finished before its object is destroyed, and the service objects belong
    // to this thread.
    services.quit();
    services.wait();
}

TEST(IdleTime, WithoutASourceTheUserIsNeverIdle) {
    KivPrivateSessionBus bus;
    ASSERT_TRUE(bus.started());
    qunsetenv("WAYLAND_DISPLAY");
    // This case registers no idle service on the bus and starts no X server for the display it
    // names.
    KivIdleTime idle(QStringLiteral(":9999"), bus.connect());
    EXPECT_EQ(idle.source(), KivIdleTime::Source::none);
    EXPECT_EQ(idle.idleTime(), 0ms);
}

#include "KivIdleTimeTest.moc"
