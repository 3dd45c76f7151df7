// The reachability poller asks for a reconnect once each time the network
// comes back while it runs, and never while a session is up or signing in.
#include <gtest/gtest.h>

#include "KivConnectionChecker.h"
#include "KivNotificationCenter.h"
#include "KivTestWait.h"

namespace {

using namespace std::chrono_literals;

class ConnectionChecker : public ::testing::Test {
  protected:
    ConnectionChecker() {
        center_.addObserver("KivReconnect",
                            [this](const QString&, const KivUserInfo&) { ++reconnects_; });
        checker_.setInterval(10ms);
    }

    // Lets a few polls pass.
    void polls() { kivtest::processEventsFor(60ms); }

    KivNotificationCenter center_;
    bool up_ = false;
    bool busy_ = false;
    int reconnects_ = 0;
    KivConnectionChecker checker_{center_, [this] { return up_; }, [this] { return busy_; }};
};

TEST_F(ConnectionChecker, AsksOnceWhenTheNetworkComesBack) {
    checker_.start();
    polls();
    EXPECT_EQ(reconnects_, 0);
    up_ = true;
    ASSERT_TRUE(kivtest::waitUntil([&] { return reconnects_ == 1; }));
    polls();
    EXPECT_EQ(reconnects_, 1);  // a network that stays up is not a reason to ask again
    up_ = false;
    polls();
    up_ = true;
    EXPECT_TRUE(kivtest::waitUntil([&] { return reconnects_ == 2; }));
}

TEST_F(ConnectionChecker, NetworkUpAtTheStartIsNoReturn) {
    up_ = true;
    checker_.start();
    polls();
    EXPECT_EQ(reconnects_, 0);
}

TEST_F(ConnectionChecker, QuietWhileASessionIsUpOrSigningIn) {
    busy_ = true;
    checker_.start();
    up_ = true;
    polls();
    checker_.networkCameBack();
    EXPECT_EQ(reconnects_, 0);
}

TEST_F(ConnectionChecker, ReturnDuringASignInThatFailsAsksWhenItFails) {
    checker_.start();
    busy_ = true;  // a sign-in started while the network was down
    up_ = true;
    checker_.networkCameBack();
    polls();
    EXPECT_EQ(reconnects_, 0);
    busy_ = false;
    checker_.signInFinished(false);
    EXPECT_EQ(reconnects_, 1);
    polls();
    checker_.signInFinished(false);  // the same return asks once
    EXPECT_EQ(reconnects_, 1);

    // A sign-in that made a session needs nothing more.
    busy_ = true;
    up_ = false;
    polls();
    up_ = true;
    polls();
    busy_ = false;
    checker_.signInFinished(true);
    polls();
    EXPECT_EQ(reconnects_, 1);
}

TEST_F(ConnectionChecker, TheSystemsNewsCountsOnce) {
    checker_.start();
    up_ = true;
    checker_.networkCameBack();
    EXPECT_EQ(reconnects_, 1);
    polls();
    EXPECT_EQ(reconnects_, 1);
}

TEST_F(ConnectionChecker, StoppedCheckerIsQuiet) {
    checker_.start();
    checker_.stop();
    EXPECT_FALSE(checker_.running());
    up_ = true;
    polls();
    checker_.networkCameBack();
    EXPECT_EQ(reconnects_, 0);
}

}  // namespace
