// The reachability poller asks for a reconnect only while it runs and only
// when the network needs a connection.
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
        checker_.setInterval(20ms);
    }

    KivNotificationCenter center_;
    bool needed_ = false;
    int asked_ = 0;
    int reconnects_ = 0;
    KivConnectionChecker checker_{center_, [this] {
                                      ++asked_;
                                      return needed_;
                                  }};
};

TEST_F(ConnectionChecker, AsksForReconnectWhenTheNetworkNeedsIt) {
    checker_.start();
    ASSERT_TRUE(kivtest::waitUntil([&] { return asked_ >= 3; }));
    EXPECT_EQ(reconnects_, 0);
    needed_ = true;
    EXPECT_TRUE(kivtest::waitUntil([&] { return reconnects_ >= 2; }));
}

TEST_F(ConnectionChecker, StoppedCheckerIsQuiet) {
    needed_ = true;
    checker_.start();
    ASSERT_TRUE(kivtest::waitUntil([&] { return reconnects_ >= 1; }));
    checker_.stop();
    EXPECT_FALSE(checker_.running());
    const int before = asked_;
    kivtest::processEventsFor(100ms);
    EXPECT_EQ(asked_, before);
}

}  // namespace
