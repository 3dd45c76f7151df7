/*
 * Tests the birthday timers without waiting for real time. Clock supplies the hooks from its own
 * fields, and the tests change these fields and call the tick or the refresh method directly. One
 * table counts the checks made over a series of ticks, a second one compares the repeat interval
 * with the options, and the last test changes the options of a started object.
 */
#include "KivBirthdayTimers.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The hooks capture this Clock by pointer, so a changed field is seen at the next call. The Clock
// therefore has to stay in place and outlive the timers built on it.
struct Clock {
    KivBirthdayOptions options;
    bool connected = true;
    int checks = 0;
    QDateTime now = QDateTime(QDate(2026, 12, 18), QTime(12, 0));

    KivBirthdayTimers::Hooks hooks() {
        KivBirthdayTimers::Hooks h;
        h.options = [this] { return options; };
        h.connected = [this] { return connected; };
        h.checkForBirthdays = [this] { ++checks; };
        h.now = [this] { return now; };
        return h;
    }
};

struct MidnightCase {
    const char* name;
    std::vector<int> hours;  // the hour of each tick of the 300-second timer
    bool birthday;
    bool connected;
    int checks;
};

class MidnightCheckTest : public ::testing::TestWithParam<MidnightCase> {};

TEST_P(MidnightCheckTest, RunsOncePerNight) {
    const MidnightCase& c = GetParam();
    Clock clock;
    clock.options.birthday = c.birthday;
    clock.connected = c.connected;
    KivBirthdayTimers timers(clock.hooks());
    for (int hour : c.hours) {
        // Only the time changes and the date stays the same, so a new night can be told only from
        // the hours of the ticks.
        clock.now.setTime(QTime(hour, 30));
        timers.birthdayReminderTimerFired();
    }
    EXPECT_EQ(clock.checks, c.checks);
}

// In {0, 0, 23, 0, 0} the first tick checks, the second does not, hour 23 prepares the next night
// and the following tick checks again, which makes 2. A tick at 12 does not prepare it, so {0, 12,
// 0} gives 1. OptionOff uses hours that would give 2 with the option on.
INSTANTIATE_TEST_SUITE_P(
    Ticks, MidnightCheckTest,
    ::testing::Values(MidnightCase{"ManyTicksAfterMidnightCheckOnce", {0, 0, 0, 0}, true, true, 1},
                      MidnightCase{"DaytimeTicksDoNothing", {9, 12, 18}, true, true, 0},
                      MidnightCase{"NextNightChecksAgain", {0, 0, 23, 0, 0}, true, true, 2},
                      MidnightCase{"SkippedWithoutTheNightReset", {0, 12, 0}, true, true, 1},
                      MidnightCase{"OptionOff", {0, 23, 0}, false, true, 0},
                      MidnightCase{"SignedOutAtMidnight", {0, 0}, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct RepeatCase {
    const char* name;
    bool birthday;
    bool everyHours;
    int hoursCount;
    int expectedHours;  // 0: no repeat timer
};

class RepeatTimerTest : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatTimerTest, IntervalFollowsTheOptions) {
    const RepeatCase& c = GetParam();
    Clock clock;
    clock.options = {c.birthday, c.everyHours, c.hoursCount};
    KivBirthdayTimers timers(clock.hooks());
    timers.refreshNotifyBirthdaysRepeatTimer();
    EXPECT_EQ(timers.repeatRunning(), c.expectedHours > 0);
    // Without a repeat timer there is no interval to compare.
    if (c.expectedHours > 0) {
        EXPECT_EQ(timers.repeatInterval(), std::chrono::hours(c.expectedHours));
    }
}

// An hour count of 0 falls back to 6, while either switch turned off leaves no timer, whatever the
// count says.
INSTANTIATE_TEST_SUITE_P(Options, RepeatTimerTest,
                         ::testing::Values(RepeatCase{"Default", true, true, 6, 6},
                                           RepeatCase{"EveryTwoHours", true, true, 2, 2},
                                           RepeatCase{"ZeroReadsAsSix", true, true, 0, 6},
                                           RepeatCase{"RepeatOff", true, false, 6, 0},
                                           RepeatCase{"BirthdaysOff", false, true, 6, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first expectation rests on the default options, a repeat every 6 hours. Each later change is
// followed by a refresh call, which replaces the running timer or stops it.
TEST(BirthdayTimers, ChangedOptionsReplaceOrStopTheRepeat) {
    Clock clock;
    KivBirthdayTimers timers(clock.hooks());
    timers.start();
    EXPECT_EQ(timers.repeatInterval(), 6h);
    clock.options.hoursCount = 3;
    timers.refreshNotifyBirthdaysRepeatTimer();
    EXPECT_EQ(timers.repeatInterval(), 3h);
    clock.options.everyHours = false;
    timers.refreshNotifyBirthdaysRepeatTimer();
    EXPECT_FALSE(timers.repeatRunning());
}

}  // namespace
