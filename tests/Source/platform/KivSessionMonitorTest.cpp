/*
 * Drives KivSessionMonitor through sleep, locking, session switches and screen savers, with a mock
 * login manager on one private bus and a second bus for the session. The cases change the mock or
 * send signals, let the event loop run, and then read the monitor's signals through spies and the
 * inhibitors from the mock. In the sleep cycle PrepareForSleep with true brings willSleep,
 * sleepPrepared or the time limit frees the inhibitor, and PrepareForSleep with false brings
 * didWake and a new inhibitor.
 */
#include "KivDbusMock.h"
#include "KivPrivateSessionBus.h"
#include "KivSessionMonitor.h"
#include "KivTestWait.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kLoginPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");

// The login manager stand-in on one private bus (in the system bus's role)
// with the user's session "c1"; a second private bus as the session bus.
class SessionMonitorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(system_.started()) << system_.error().toStdString();
        ASSERT_TRUE(session_.started()) << session_.error().toStdString();
        logind_ = std::make_unique<KivDbusMock>(system_, QStringLiteral("logind"),
                                                QStringLiteral("org.freedesktop.login1"));
        ASSERT_TRUE(logind_->started()) << logind_->error().toStdString();
        QDBusMessage added = logind_->control(
            kLoginPath, QStringLiteral("AddSession"),
            {QStringLiteral("c1"), QStringLiteral("seat0"), 1000u, QStringLiteral("user"), true});
        ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
        // Names the session just added to the mock, and is set before the monitor is built so that
        // both go by the same id.
        qputenv("XDG_SESSION_ID", "c1");
        monitor_ = std::make_unique<KivSessionMonitor>(system_.connect(), session_.connect());
    }

    // The modes of the inhibitors the login manager holds for Kiv now.
    QStringList kivInhibitors() {
        // Asks the mock and not the monitor, so the answer does not depend on what the monitor
        // believes it holds.
        QDBusMessage reply = logind_->call(kLoginPath, kManager, QStringLiteral("ListInhibitors"));
        QStringList modes;
        // The marker equals none of the expected lists. An empty list here would let a failed call
        // pass for "no inhibitor held" in waitForInhibitors({}).
        if (reply.type() != QDBusMessage::ReplyMessage) return {QStringLiteral("error")};
        const auto list = reply.arguments().first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            quint32 uid = 0, pid = 0;
            list.beginStructure();
            // The structure's fields have to be read in this order and with these types, though
            // just two are kept: what "sleep" and mode "delay" become "sleep:delay".
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            modes << what + QLatin1Char(':') + mode;
        }
        list.endArray();
        return modes;
    }

    bool waitForInhibitors(const QStringList& expected) {
        // Polls for up to 5 s, since the monitor takes and frees its inhibitor over the bus. The
        // whole list is compared, so a second inhibitor left behind fails the check too.
        return kivtest::waitUntil([&] { return kivInhibitors() == expected; }, 5s);
    }

    void emitPrepareForSleep(bool start) {
        // Has the mock itself send the signal, so it comes from the login manager's own
        // connection. "b" is the D-Bus signature of the one boolean argument: true before sleep,
        // false after waking.
        QDBusMessage sent =
            logind_->control(kLoginPath, QStringLiteral("EmitSignal"),
                             {kManager, QStringLiteral("PrepareForSleep"), QStringLiteral("b"),
                              QVariantList{QVariant::fromValue(QDBusVariant(start))}});
        ASSERT_EQ(sent.type(), QDBusMessage::ReplyMessage) << sent.errorMessage().toStdString();
    }

    // What kivInhibitors gives while the monitor holds its one inhibitor.
    const QStringList delayInhibitor{QStringLiteral("sleep:delay")};

    KivPrivateSessionBus system_;
    KivPrivateSessionBus session_;
    std::unique_ptr<KivDbusMock> logind_;
    // Declared last and so destroyed first, while the mock and both buses still exist.
    std::unique_ptr<KivSessionMonitor> monitor_;
};

}  // namespace

TEST_F(SessionMonitorTest, HoldsTheSleepInhibitorUntilOfflineIsDone) {
    QSignalSpy willSleep(monitor_.get(), &KivSessionMonitor::willSleep);
    QSignalSpy didWake(monitor_.get(), &KivSessionMonitor::didWake);
    // The monitor takes the inhibitor by itself after construction. A sleep announced before that
    // would find nothing to hold back.
    ASSERT_TRUE(waitForInhibitors(delayInhibitor));

    emitPrepareForSleep(true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return willSleep.count() == 1; }));
    // Gives an early release time to show. willSleep only announces the sleep; the inhibitor has
    // to stay until sleepPrepared.
    kivtest::processEventsFor(200ms);
    EXPECT_EQ(kivInhibitors(), delayInhibitor) << "released before the client went offline";

    monitor_->sleepPrepared();
    EXPECT_TRUE(waitForInhibitors({}));

    emitPrepareForSleep(false);
    ASSERT_TRUE(kivtest::waitUntil([&] { return didWake.count() == 1; }));
    EXPECT_TRUE(waitForInhibitors(delayInhibitor)) << "no new inhibitor after wake";
    // Waking uses the same PrepareForSleep signal with false, which must not count as another
    // willSleep.
    EXPECT_EQ(willSleep.count(), 1);
}

TEST_F(SessionMonitorTest, LetsTheMachineSleepAfterTheLimit) {
    // Short enough for the release to fall well within the 5 s that waitForInhibitors allows.
    // sleepPrepared is not called in this case, so the limit alone can free the inhibitor.
    monitor_->setSleepPreparationLimit(300ms);
    QSignalSpy willSleep(monitor_.get(), &KivSessionMonitor::willSleep);
    ASSERT_TRUE(waitForInhibitors(delayInhibitor));

    emitPrepareForSleep(true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return willSleep.count() == 1; }));
    EXPECT_TRUE(waitForInhibitors({})) << "a client that never finishes holds up the sleep";
    EXPECT_FALSE(monitor_->holdsSleepInhibitor());
}

TEST_F(SessionMonitorTest, IgnoresSleepSignalsFromOtherClients) {
    QSignalSpy willSleep(monitor_.get(), &KivSessionMonitor::willSleep);
    ASSERT_TRUE(waitForInhibitors(delayInhibitor));
    // A connection of its own that does not own the login manager's name. The forged signal has
    // the right path, interface and member, so only its sender gives it away.
    QDBusConnection impostor = system_.connect(QStringLiteral("impostor"));
    QDBusMessage forged =
        QDBusMessage::createSignal(kLoginPath, kManager, QStringLiteral("PrepareForSleep"));
    forged << true;
    ASSERT_TRUE(impostor.send(forged));
    // Nothing is expected to happen, so there is no condition to wait for, just a fixed time in
    // which a wrong reaction would show.
    kivtest::processEventsFor(300ms);
    EXPECT_EQ(willSleep.count(), 0);
    EXPECT_EQ(kivInhibitors(), delayInhibitor);
}

TEST_F(SessionMonitorTest, ReportsLockUnlockAndSwitches) {
    QSignalSpy locked(monitor_.get(), &KivSessionMonitor::sessionLocked);
    QSignalSpy unlocked(monitor_.get(), &KivSessionMonitor::sessionUnlocked);
    QSignalSpy out(monitor_.get(), &KivSessionMonitor::sessionSwitchedOut);
    QSignalSpy in(monitor_.get(), &KivSessionMonitor::sessionSwitchedIn);
    // The monitor finds the session before the session changes.
    ASSERT_TRUE(kivtest::waitUntil([&] { return monitor_->watchesSession(); }));

    // A lock asked through the login manager, then the locker's own report.
    logind_->call(kSessionPath, kSession, QStringLiteral("Lock"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return locked.count() == 1; }));
    // Repeats a lock that has been reported already, so the locked count has to stay at 1.
    logind_->call(kSessionPath, kSession, QStringLiteral("SetLockedHint"), {true});
    // The user unlocks at the locker: only the hint changes.
    logind_->call(kSessionPath, kSession, QStringLiteral("SetLockedHint"), {false});
    ASSERT_TRUE(kivtest::waitUntil([&] { return unlocked.count() == 1; }));
    // The session counts as unlocked by now, so this must not add to the unlocked count; the total
    // of 2 at the end would catch it.
    logind_->call(kSessionPath, kSession, QStringLiteral("Unlock"));
    // The locker locks by itself (screen saver, lid).
    logind_->call(kSessionPath, kSession, QStringLiteral("SetLockedHint"), {true});
    ASSERT_TRUE(kivtest::waitUntil([&] { return locked.count() == 2; }));
    logind_->call(kSessionPath, kSession, QStringLiteral("Unlock"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return unlocked.count() == 2; }));

    // Sets the Active property on the mock. A failed ASSERT inside leaves only the lambda, not the
    // test.
    auto setActive = [&](bool active) {
        QDBusMessage reply =
            logind_->control(kSessionPath, QStringLiteral("UpdateProperties"),
                             {kSession, QVariantMap{{QStringLiteral("Active"), active}}});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    };
    setActive(false);
    ASSERT_TRUE(kivtest::waitUntil([&] { return out.count() == 1; }));
    setActive(false);
    setActive(true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return in.count() == 1; }));
    // Lets late signals arrive before the exact totals are read: two locks, two unlocks and one
    // switch out over the whole case.
    kivtest::processEventsFor(100ms);
    EXPECT_EQ(out.count(), 1) << "an unchanged Active property is no switch";
    EXPECT_EQ(locked.count(), 2) << "one lock reported twice";
    EXPECT_EQ(unlocked.count(), 2);
}

// A screen saver that owns its name on the session bus and announces changes.
struct ScreenSaverCase {
    const char* name;
    const char* path;
};

// Takes the buses and the monitor from the session fixture and adds the name and path of the
// screen saver to play.
class ScreenSaverTest : public SessionMonitorTest,
                        public ::testing::WithParamInterface<ScreenSaverCase> {};

TEST_P(ScreenSaverTest, ReportsStartAndStopOnce) {
    const QString service = QString::fromLatin1(GetParam().name);
    QDBusConnection saver = session_.connect(QStringLiteral("saver"));
    // The monitor from SetUp exists before the name is taken, so this also covers a screen saver
    // that starts later than the client.
    ASSERT_TRUE(saver.registerService(service));
    QSignalSpy started(monitor_.get(), &KivSessionMonitor::screenSaverStarted);
    QSignalSpy stopped(monitor_.get(), &KivSessionMonitor::screenSaverStopped);
    auto announce = [&](bool active) {
        QDBusMessage changed = QDBusMessage::createSignal(QString::fromLatin1(GetParam().path),
                                                          service, QStringLiteral("ActiveChanged"));
        changed << active;
        ASSERT_TRUE(saver.send(changed));
    };
    // Lets the monitor handle the new name on the bus before the first announcement comes.
    kivtest::processEventsFor(100ms);
    announce(true);
    // Says the same again, as a repeated signal must not count as a second start.
    announce(true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return started.count() == 1; }));
    announce(false);
    ASSERT_TRUE(kivtest::waitUntil([&] { return stopped.count() == 1; }));
    kivtest::processEventsFor(100ms);
    EXPECT_EQ(started.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Savers, ScreenSaverTest,
    ::testing::Values(ScreenSaverCase{"org.freedesktop.ScreenSaver",
                                      "/org/freedesktop/ScreenSaver"},
                      ScreenSaverCase{"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the dots go:
        // "org.gnome.ScreenSaver" becomes "orggnomeScreenSaver".
        return QString::fromLatin1(info.param.name).remove(QLatin1Char('.')).toStdString();
    });

TEST(SessionMonitor, WithoutALoginManagerNothingHappens) {
    KivPrivateSessionBus system;
    ASSERT_TRUE(system.started());
    KivSessionMonitor monitor(system.connect(), QDBusConnection(QString()));
    QSignalSpy willSleep(&monitor, &KivSessionMonitor::willSleep);
    kivtest::processEventsFor(200ms);
    EXPECT_FALSE(monitor.holdsSleepInhibitor());
    // Called with no sleep announced and no inhibitor held, so there is nothing to free and no
    // signal may follow.
    monitor.sleepPrepared();
    EXPECT_EQ(willSleep.count(), 0);
}
