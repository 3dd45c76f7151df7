// Idle detection: the threshold edge, one report per transition, and the
// automatic away it drives for each status and option.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "KivAutoAway.h"
#include "KivIdleTimer.h"
#include "KivPresenceFakes.h"
#include "KivStatusMenuController.h"
#include "KivTestWait.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(IdleTimer, ReportsEachTransitionOnceAtTheThreshold) {
    // The timer reads this variable through the callback, so the test sets the idle time directly
    // and calls check() instead of waiting.
    milliseconds idle{0};
    KivIdleTimer timer(std::chrono::minutes(10), [&] { return idle; });
    int begins = 0, ends = 0;
    QObject::connect(&timer, &KivIdleTimer::timerBeginsIdling, [&] { ++begins; });
    QObject::connect(&timer, &KivIdleTimer::timerFinishedIdling, [&] { ++ends; });

    // Ten minutes are 600 seconds: 599 is still active, 600 already counts as idle, and 601
    // belongs to the same idle stretch and must not be reported again.
    idle = seconds(599);
    timer.check();
    EXPECT_EQ(begins, 0);
    idle = seconds(600);
    timer.check();
    idle = seconds(601);
    timer.check();
    EXPECT_EQ(begins, 1);
    EXPECT_TRUE(timer.isIdle());

    // Falling below the threshold ends the idle stretch. The readings of 1 and 2 seconds that
    // follow are below it too, so they add no second report.
    idle = milliseconds(300);  // one input, then none again
    timer.check();
    idle = seconds(1);
    timer.check();
    idle = seconds(2);
    timer.check();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(timer.isIdle());
}

// check() is not called here, so only the timer's own ticking can make it idle. Both timers see 5
// idle seconds against a threshold of 1, and the stopped one gets the same stretch of event
// processing as the running one.
TEST(IdleTimer, TicksEverySecondUntilInvalidated) {
    KivIdleTimer running(seconds(1), [] { return seconds(5); });
    KivIdleTimer stopped(seconds(1), [] { return seconds(5); });
    stopped.invalidate();
    EXPECT_TRUE(kivtest::waitUntil([&] { return running.isIdle(); }, seconds(3)));
    EXPECT_FALSE(stopped.isIdle());
}

struct AwayCase {
    const char* name;
    int status;
    bool connected;
    bool awayWhenIdle;
    bool goesAway;
};

// The menu is declared after the objects it is given, so it is destroyed before them. It is built
// in the constructor's body, once all of them exist.
class AwayFixture : public ::testing::Test {
  protected:
    AwayFixture() {
        personal_.setEmail("ann@kiv.test");
        menu_ = std::make_unique<KivStatusMenuController>(
            session_, personal_, root_, alerts_, fakeText, KivStatusMenuController::Hooks{});
        menu_->setView(&view_);
    }

    QTemporaryDir dir_;
    KivDataRoot root_{dir_.path()};
    FakeSession session_;
    FakeStatusView view_;
    AnsweringAlerts alerts_;
    KivContactData personal_;
    std::unique_ptr<KivStatusMenuController> menu_;
    milliseconds idle_{0};
};

// Adds the case parameter for the TEST_P tests; the alias below gives the plain tests a suite name
// of their own.
class AutoAway : public AwayFixture, public ::testing::WithParamInterface<AwayCase> {};
using AutoAwayOptions = AwayFixture;

TEST_P(AutoAway, GoesAwayAndComesBackOnlyWhereAllowed) {
    const AwayCase& c = GetParam();
    // The status is written straight into the contact data, not through the menu, so session_.sent
    // holds only what the automatic away sends.
    personal_.setStatus(c.status, QString());
    session_.connected_ = c.connected;
    KivAutoAway away(*menu_, [this] { return idle_; });
    away.applyCommonSettings({.awayWhenIdle = c.awayWhenIdle, .idleTime = 5});
    // With the option off there is no timer at all, and the case ends once it is clear that
    // nothing was sent.
    ASSERT_EQ(away.timer() != nullptr, c.awayWhenIdle);
    if (!away.timer()) {
        EXPECT_TRUE(session_.sent.empty());
        return;
    }
    // The idleTime option is in minutes: 5 gives 300 seconds.
    EXPECT_EQ(away.timer()->threshold(), seconds(300));

    idle_ = seconds(300);
    away.timer()->check();
    // Status 2 is the automatic away; where it is not allowed, the old status must stay.
    EXPECT_EQ(personal_.status(), c.goesAway ? 2 : c.status);
    idle_ = milliseconds(0);
    away.timer()->check();
    EXPECT_EQ(personal_.status(), c.status);
    // Going away sends one status and coming back sends another. A case that stays put must send
    // nothing on either check.
    EXPECT_EQ(session_.sent.size(), c.goesAway ? 2u : 0u);
}

// Status 1 appears both connected and not connected, which shows that the connection decides as
// well as the status.
INSTANTIATE_TEST_SUITE_P(StatusesAndOptions, AutoAway,
                         ::testing::Values(AwayCase{"OnlineGoesAway", 1, true, true, true},
                                           AwayCase{"DoNotDisturbGoesAway", 5, true, true, true},
                                           AwayCase{"FreeForChatGoesAway", 6, true, true, true},
                                           AwayCase{"InvisibleStays", 7, true, true, false},
                                           AwayCase{"OfflineStays", 9, false, true, false},
                                           AwayCase{"SigningInStays", 1, false, true, false},
                                           AwayCase{"OptionOffStays", 1, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoAwayOptions, ChangedOptionsReplaceTheTimerInTheActiveState) {
    personal_.setStatus(1, QString());
    KivAutoAway away(*menu_, [this] { return idle_; });
    away.applyCommonSettings({.awayWhenIdle = true, .idleTime = 1});
    idle_ = seconds(61);
    // The timer is fetched through away each time, because applying options may replace it and a
    // kept pointer would dangle.
    away.timer()->check();
    ASSERT_TRUE(away.timer()->isIdle());
    away.applyCommonSettings({.awayWhenIdle = true, .idleTime = 2});
    // The earlier idle state is not carried over: 61 seconds were past the old limit of 60 but are
    // short of the new 120.
    EXPECT_FALSE(away.timer()->isIdle());
    EXPECT_EQ(away.timer()->threshold(), seconds(120));
    away.applyCommonSettings({.awayWhenIdle = false});
    EXPECT_EQ(away.timer(), nullptr);
}

}  // namespace
