// The facade with the system's network information (a network manager
// stand-in on a private bus): a sign-in is asked for when the network comes
// back, never while a session is up, and a refused sign-in is not repeated.
#include <gtest/gtest.h>

#include <memory>

#include "FacadeFixture.h"
#include "KivDbusMock.h"
#include "KivNetworkReachability.h"
#include "KivPrivateSessionBus.h"
#include "KivTestWait.h"
#include "e2e_support.h"

namespace {

using namespace std::chrono_literals;

// These are NetworkManager's own D-Bus values for its state and connectivity. They are quint32
// because the bus carries the argument type along, and an int would go out as a signed number.
constexpr quint32 kDisconnected = 20;
constexpr quint32 kConnectedGlobal = 70;
constexpr quint32 kConnectivityNone = 1;
constexpr quint32 kConnectivityFull = 4;

class FacadeReachability : public FacadeFixture {
  protected:
    void SetUp() override {
        system_.exportAsSystemBus();
        manager_ = std::make_unique<KivDbusMock>(system_, QStringLiteral("networkmanager"),
                                                 QStringLiteral("org.freedesktop.NetworkManager"));
        ASSERT_TRUE(system_.started()) << system_.error().toStdString();
        ASSERT_TRUE(manager_->started()) << manager_->error().toStdString();
        network_ = std::make_unique<KivNetworkReachability>();
        ASSERT_TRUE(network_->hasBackend());
        // A borrowed pointer; network_ keeps the ownership.
        reachability_ = network_.get();
        setNetwork(true);
        center_.addObserver("KivReconnect",
                            [this](const QString&, const KivUserInfo&) { ++reconnects_; });
    }

    void TearDown() override {
        // The base teardown comes first because reachability_ still points at the object that
        // network_ owns.
        FacadeFixture::TearDown();
        network_.reset();
    }

    void setNetwork(bool up) {
        const QString path = QStringLiteral("/org/freedesktop/NetworkManager");
        QDBusMessage connectivity = manager_->control(path, QStringLiteral("SetConnectivity"),
                                                      {up ? kConnectivityFull : kConnectivityNone});
        ASSERT_EQ(connectivity.type(), QDBusMessage::ReplyMessage)
            << connectivity.errorMessage().toStdString();
        QDBusMessage state = manager_->control(path, QStringLiteral("SetGlobalConnectionState"),
                                               {up ? kConnectedGlobal : kDisconnected});
        ASSERT_EQ(state.type(), QDBusMessage::ReplyMessage) << state.errorMessage().toStdString();
        // The two replies prove only that the manager took the values. The change reaches network_
        // later through the event loop, and a test that went on earlier would act on the old
        // state.
        ASSERT_TRUE(kivtest::waitUntil([&] { return network_->networkUp() == up; }));
    }

    void networkDropsAndReturns() {
        setNetwork(false);
        // Long enough for several polls at the 20 ms interval set by the test, so that the checker
        // sees the network down before it returns.
        kivtest::processEventsFor(100ms);
        setNetwork(true);
        kivtest::processEventsFor(200ms);
    }

    // Members are destroyed in reverse order, so the manager goes before the bus it is on.
    KivPrivateSessionBus system_;
    std::unique_ptr<KivDbusMock> manager_;
    std::unique_ptr<KivNetworkReachability> network_;
    e2e::DevServer server_;
    int reconnects_ = 0;
};

TEST_F(FacadeReachability, AsksForASignInOnlyWhenTheNetworkReturns) {
    KivConnection& facade = makeFacade(server_.port());
    facade.checker().setInterval(20ms);

    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK);
    networkDropsAndReturns();
    EXPECT_EQ(reconnects_, 0) << "asked while the session was up";

    facade.disconnect();
    // A refused sign-in leaves the checker running, unlike signing out. That is why the next
    // return of the network raises the count to 1, while the one after disconnect leaves it there.
    ASSERT_EQ(signIn("ann@kiv.test", "guess"), DOV_LOGIN_REJECT);
    kivtest::processEventsFor(200ms);
    EXPECT_EQ(reconnects_, 0) << "a refused sign-in was asked again";

    networkDropsAndReturns();
    EXPECT_EQ(reconnects_, 1);

    facade.disconnect();
    networkDropsAndReturns();
    EXPECT_EQ(reconnects_, 1) << "asked after signing out";
}

}  // namespace
