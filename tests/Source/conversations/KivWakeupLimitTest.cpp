// The local wake-up limit and the sending time a not-delivered notice shows.
#include <QTextDocument>

#include <gtest/gtest.h>

#include "KivMessage.h"
#include "KivWakeupLimit.h"

namespace {

// Both times are ISO texts without a zone, so they are read as local time.
struct LimitCase {
    const char* name;
    const char* first;
    const char* second;
    bool secondSent;
};

class WakeupLimit : public ::testing::TestWithParam<LimitCase> {};

// The limit is new in each case, so the first try must succeed; without that the second result
// would say nothing.
TEST_P(WakeupLimit, SecondWakeUp) {
    const LimitCase& c = GetParam();
    KivWakeupLimit limit;
    const auto at = [](const char* text) { return QDateTime::fromString(text, Qt::ISODate); };
    ASSERT_TRUE(limit.tryAt(at(c.first)));
    EXPECT_EQ(limit.tryAt(at(c.second)), c.secondSent);
}

// The hour's change lets the second wake-up go after only 20 seconds, from 10:59:50 to 11:00:10,
// so this is not a plain wait of 60 seconds. The date counts too: ten seconds past the same clock
// time on the next day is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, WakeupLimit,
    ::testing::Values(
        LimitCase{"FiftyNineSecondsLater", "2026-03-01T10:20:00", "2026-03-01T10:20:59", false},
        LimitCase{"SixtySecondsLater", "2026-03-01T10:20:00", "2026-03-01T10:21:00", true},
        LimitCase{"AcrossTheHour", "2026-03-01T10:59:50", "2026-03-01T11:00:10", true},
        LimitCase{"SameTimeNextDay", "2026-03-01T10:20:00", "2026-03-02T10:20:10", true},
        LimitCase{"AtOnce", "2026-03-01T10:20:00", "2026-03-01T10:20:00", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SentMessage, NoticeTimeIsShortForToday) {
    QTextDocument text("hi");
    const QDateTime sent = QDateTime::fromString("2026-03-01T09:05:00", Qt::ISODate);
    KivMessage message(text, sent, 7, std::chrono::hours(1), [](KivMessage&) {});
    // The day to compare with is passed in instead of read from the clock, so the result does not
    // depend on when the test runs.
    EXPECT_EQ(message.date(sent.date()), "09:05");
    EXPECT_EQ(message.date(sent.date().addDays(1)), "01.03.26 09:05");
    EXPECT_EQ(message.string().toPlainText(), "hi");
    // A message starts as unreported, and report() ends that state.
    EXPECT_TRUE(message.unreported());
    message.report();
    EXPECT_FALSE(message.unreported());
}

}  // namespace
