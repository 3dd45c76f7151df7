/*
 * Checks when KivNetworkReachability asks for a new sign-in as the network goes and comes back.
 * The suite shares one mock network manager, while SetUp gives each case its own
 * KivNetworkReachability and starts it with the network up. setNetwork changes the mock and waits
 * until the object has followed; the cases then compare the connectionNeeded signals with the
 * wanted and connected flags they have set.
 */
#include "KivDbusMock.h"
#include "KivNetworkReachability.h"
#include "KivPrivateSessionBus.h"
#include "KivTestWait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Network manager states as the service publishes them.
constexpr quint32 kDisconnected = 20;
constexpr quint32 kConnectedGlobal = 70;
// These two go to SetConnectivity and the two above to SetGlobalConnectionState; the scales are
// separate.
constexpr quint32 kConnectivityNone = 1;
constexpr quint32 kConnectivityFull = 4;

// The network manager stand-in on a private bus in the system bus's role.
// The network information backend binds to the bus once per process, so the
// cases of one process share the bus and the stand-in; each starts online.
class ReachabilityTest : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order, so the mock goes before the bus it runs on.
    struct Service {
        KivPrivateSessionBus system;
        std::unique_ptr<KivDbusMock> manager;
    };

    static void SetUpTestSuite() {
        service_ = new Service;
        // Must come before SetUp builds the first KivNetworkReachability, as a backend bound to
        // another bus would not see the mock.
        service_->system.exportAsSystemBus();
        service_->manager =
            std::make_unique<KivDbusMock>(service_->system, QStringLiteral("networkmanager"),
                                          QStringLiteral("org.freedesktop.NetworkManager"));
    }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }

    void SetUp() override {
        // Start failures are checked here and not in SetUpTestSuite, so each case reports them
        // itself.
        ASSERT_TRUE(service_->system.started()) << service_->system.error().toStdString();
        ASSERT_TRUE(service_->manager->started()) << service_->manager->error().toStdString();
        manager_ = service_->manager.get();
        reachability_ = std::make_unique<KivNetworkReachability>();
        ASSERT_TRUE(reachability_->hasBackend());
        setNetwork(true);
    }

    // Returns once networkUp() agrees with the mock: setNetwork(false) sends 1, then 20, and waits
    // for false. Without that wait a case could set the session flags while the old network state
    // still counts.
    void setNetwork(bool up) {
        const QString path = QStringLiteral("/org/freedesktop/NetworkManager");
        QDBusMessage connectivity = manager_->control(path, QStringLiteral("SetConnectivity"),
                                                      {up ? kConnectivityFull : kConnectivityNone});
        ASSERT_EQ(connectivity.type(), QDBusMessage::ReplyMessage)
            << connectivity.errorMessage().toStdString();
        QDBusMessage state = manager_->control(path, QStringLiteral("SetGlobalConnectionState"),
                                               {up ? kConnectedGlobal : kDisconnected});
        ASSERT_EQ(state.type(), QDBusMessage::ReplyMessage) << state.errorMessage().toStdString();
        ASSERT_TRUE(kivtest::waitUntil([&] { return reachability_->networkUp() == up; }));
    }

    static Service* service_;
    KivDbusMock* manager_ = nullptr;
    std::unique_ptr<KivNetworkReachability> reachability_;
};

ReachabilityTest::Service* ReachabilityTest::service_ = nullptr;

}  // namespace

TEST_F(ReachabilityTest, AsksForOneSignInWhenTheNetworkComesBack) {
    QSignalSpy needed(reachability_.get(), &KivNetworkReachability::connectionNeeded);
    reachability_->setSessionWanted(true);
    reachability_->setSessionConnected(true);
    setNetwork(false);
    // The session is now wanted and not connected, but with the network down there is nothing to
    // ask for yet.
    reachability_->setSessionConnected(false);
    EXPECT_FALSE(reachability_->needsConnection());

    setNetwork(true);
    EXPECT_TRUE(kivtest::waitUntil([&] { return needed.count() == 1; }));
    EXPECT_TRUE(reachability_->needsConnection());
    // Gives a second signal time to show up, since setNetwork changes the mock in two calls.
    kivtest::processEventsFor(200ms);
    EXPECT_EQ(needed.count(), 1);
}

TEST_F(ReachabilityTest, NeverAsksWhileConnectedOrWhenNoSessionIsWanted) {
    QSignalSpy needed(reachability_.get(), &KivNetworkReachability::connectionNeeded);
    reachability_->setSessionWanted(true);
    reachability_->setSessionConnected(true);
    setNetwork(false);
    setNetwork(true);
    EXPECT_FALSE(reachability_->needsConnection());

    // The other half: the session is not connected, but not wanted either.
    reachability_->setSessionWanted(false);
    reachability_->setSessionConnected(false);
    setNetwork(false);
    setNetwork(true);
    kivtest::processEventsFor(200ms);
    // The spy has counted from the start, so zero covers both halves.
    EXPECT_EQ(needed.count(), 0);
    EXPECT_FALSE(reachability_->needsConnection());
}
