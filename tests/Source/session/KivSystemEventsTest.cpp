// Sleep, wake and the session lock from the login manager's stand-in
// (dbusmock on a private bus), applied to a session against the stand-in
// server: sleep goes offline before the inhibitor is let go, wake signs in
// once, a lock goes away only when the option says so.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMessage>

#include "KivDbusMock.h"
#include "KivNetworkReachability.h"
#include "KivPrivateSessionBus.h"
#include "KivRestartableServer.h"
#include "KivSessionMonitor.h"
#include "KivSessionRig.h"
#include "KivTestWait.h"
#include "e2e_support.h"

using namespace std::chrono_literals;

namespace {

const QString kLoginPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");

class SystemEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(system_.started()) << system_.error().toStdString();
        ASSERT_TRUE(sessionBus_.started()) << sessionBus_.error().toStdString();
        logind_ = std::make_unique<KivDbusMock>(system_, QStringLiteral("logind"),
                                                QStringLiteral("org.freedesktop.login1"));
        ASSERT_TRUE(logind_->started()) << logind_->error().toStdString();
        QDBusMessage added = logind_->control(
            kLoginPath, QStringLiteral("AddSession"),
            {QStringLiteral("c1"), QStringLiteral("seat0"), 1000u, QStringLiteral("user"), true});
        ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
        qputenv("XDG_SESSION_ID", "c1");
        monitor_ = std::make_unique<KivSessionMonitor>(system_.connect(), sessionBus_.connect());

        ASSERT_TRUE(server_.start());
        rig_ = std::make_unique<KivSessionRig>(server_.port(), "ann@kiv.test", "ann-secret");
        rig_->handler->registerSystemEvents(*monitor_);
        rig_->signIn();
        ASSERT_TRUE(kivtest::waitUntil([&] { return rig_->signedIn(); }));
        ASSERT_TRUE(kivtest::waitUntil([&] { return inhibitors() == 1; }));
    }

    int inhibitors() {
        QDBusMessage reply = logind_->call(kLoginPath, kManager, QStringLiteral("ListInhibitors"));
        if (reply.type() != QDBusMessage::ReplyMessage) return -1;
        const auto list = reply.arguments().first().value<QDBusArgument>();
        int count = 0;
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            quint32 uid = 0, pid = 0;
            list.beginStructure();
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            ++count;
        }
        list.endArray();
        return count;
    }

    void prepareForSleep(bool start) {
        QDBusMessage sent =
            logind_->control(kLoginPath, QStringLiteral("EmitSignal"),
                             {kManager, QStringLiteral("PrepareForSleep"), QStringLiteral("b"),
                              QVariantList{QVariant::fromValue(QDBusVariant(start))}});
        ASSERT_EQ(sent.type(), QDBusMessage::ReplyMessage) << sent.errorMessage().toStdString();
    }

    // Ann's status as Bob's client sees it change.
    std::optional<uint32_t> annStatusSeenByBob(e2e::Client& bob) {
        auto event = bob.waitFor([](const e2e::Event& e) {
            return e.code == 0 && e.msg == ZOLM_CS_USER_STATUS && e.from == "ann@kiv.test";
        });
        return event ? std::optional(event->status) : std::nullopt;
    }

    KivPrivateSessionBus system_;
    KivPrivateSessionBus sessionBus_;
    std::unique_ptr<KivDbusMock> logind_;
    std::unique_ptr<KivSessionMonitor> monitor_;
    kivtest::RestartableServer server_{e2e::kWorld};
    std::unique_ptr<KivSessionRig> rig_;
};

TEST_F(SystemEvents, SleepGoesOfflineFirstAndWakeSignsInOnce) {
    bool offlineWhenReleased = false;
    QObject::connect(monitor_.get(), &KivSessionMonitor::willSleep, [&] {
        // Runs after the handler's own slot, which went offline and then
        // let the inhibitor go.
        offlineWhenReleased = !rig_->connection->connected() && !monitor_->holdsSleepInhibitor();
    });
    prepareForSleep(true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return inhibitors() == 0; }));
    EXPECT_TRUE(offlineWhenReleased);
    EXPECT_EQ(rig_->personalData.status(), 9);
    ASSERT_TRUE(kivtest::waitUntil([&] { return server_.control("who") == "ok"; }));

    prepareForSleep(false);
    ASSERT_TRUE(kivtest::waitUntil([&] { return rig_->listsLoaded == 2 && rig_->signedIn(); }));
    kivtest::processEventsFor(1s);
    EXPECT_EQ(rig_->listsLoaded, 2);
    EXPECT_EQ(server_.control("who"), "ok ann@kiv.test");
}

TEST_F(SystemEvents, LockGoesAwayOnlyWithTheOption) {
    e2e::Client bob("127.0.0.1", server_.port());
    ASSERT_EQ(bob.login("bob@kiv.test", "bob-secret"), DOV_OK);
    ASSERT_TRUE(kivtest::waitUntil([&] { return monitor_->watchesSession(); }));

    logind_->call(kSessionPath, kSession, QStringLiteral("Lock"));
    kivtest::processEventsFor(500ms);
    EXPECT_EQ(rig_->personalData.status(), 1);
    logind_->call(kSessionPath, kSession, QStringLiteral("Unlock"));
    kivtest::processEventsFor(300ms);

    rig_->options.awayLock = true;
    logind_->call(kSessionPath, kSession, QStringLiteral("Lock"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return rig_->personalData.status() == 2; }));
    EXPECT_EQ(annStatusSeenByBob(bob), 2u);
    logind_->call(kSessionPath, kSession, QStringLiteral("Unlock"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return rig_->personalData.status() == 1; }));
    EXPECT_EQ(annStatusSeenByBob(bob), 1u);
    EXPECT_TRUE(rig_->accountValue("ann@kiv.test", "lastStatus") == "1");
}

// The network manager's stand-in in the system bus's role. The network
// information backend binds to the system bus once per process, at first use.
class NetworkDownAndUp : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(system_.started()) << system_.error().toStdString();
        system_.exportAsSystemBus();
        manager_ = std::make_unique<KivDbusMock>(system_, QStringLiteral("networkmanager"),
                                                 QStringLiteral("org.freedesktop.NetworkManager"));
        ASSERT_TRUE(manager_->started()) << manager_->error().toStdString();
        reachability_ = std::make_unique<KivNetworkReachability>();
        ASSERT_TRUE(reachability_->hasBackend());
        setNetwork(true);
        ASSERT_TRUE(server_.start());
        rig_ = std::make_unique<KivSessionRig>(server_.port(), "ann@kiv.test", "ann-secret",
                                               reachability_.get());
        rig_->signIn();
        ASSERT_TRUE(kivtest::waitUntil([&] { return rig_->signedIn(); }));
    }

    void setNetwork(bool up) {
        const QString path = QStringLiteral("/org/freedesktop/NetworkManager");
        QDBusMessage connectivity =
            manager_->control(path, QStringLiteral("SetConnectivity"), {up ? 4u : 1u});
        ASSERT_EQ(connectivity.type(), QDBusMessage::ReplyMessage)
            << connectivity.errorMessage().toStdString();
        QDBusMessage state =
            manager_->control(path, QStringLiteral("SetGlobalConnectionState"), {up ? 70u : 20u});
        ASSERT_EQ(state.type(), QDBusMessage::ReplyMessage) << state.errorMessage().toStdString();
        ASSERT_TRUE(kivtest::waitUntil([&] { return reachability_->networkUp() == up; }));
    }

    KivPrivateSessionBus system_;
    std::unique_ptr<KivDbusMock> manager_;
    std::unique_ptr<KivNetworkReachability> reachability_;
    kivtest::RestartableServer server_{e2e::kWorld};
    std::unique_ptr<KivSessionRig> rig_;
};

TEST_F(NetworkDownAndUp, SignsInOnceWhenTheNetworkIsBack) {
    // The network goes and takes the server with it.
    setNetwork(false);
    server_.kill();
    ASSERT_TRUE(kivtest::waitUntil([&] { return !rig_->connection->connected(); }));
    kivtest::processEventsFor(1s);
    EXPECT_FALSE(rig_->connection->connected());

    ASSERT_TRUE(server_.start());
    setNetwork(true);
    ASSERT_TRUE(
        kivtest::waitUntil([&] { return rig_->listsLoaded == 2 && rig_->signedIn(); }, 20s));
    kivtest::processEventsFor(6s);  // past the reachability poller's next look
    EXPECT_EQ(rig_->listsLoaded, 2);
    EXPECT_TRUE(rig_->signedIn());
    EXPECT_EQ(server_.control("who"), "ok ann@kiv.test");
}

}  // namespace
