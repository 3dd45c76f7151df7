// The phone fields' filter, which numbers count, and when a wake-up may go.
#include <gtest/gtest.h>

#include "KivContactOperations.h"
#include "KivPhoneContactForm.h"

namespace {

struct PhoneCase {
    const char* name;
    const char* typed;
    const char* kept;
};

class PhoneFilterTest : public ::testing::TestWithParam<PhoneCase> {};

TEST_P(PhoneFilterTest, KeepsALeadingPlusAndDigitsUpToTwelve) {
    EXPECT_EQ(KivPhoneContactForm::filterPhone(GetParam().typed), GetParam().kept);
}

// The limit of twelve counts the plus. "+7 (916) 123-45-67" keeps a plus and eleven digits,
// exactly twelve characters. "+7916123456789" has thirteen digits after its plus and loses the
// last two.
INSTANTIATE_TEST_SUITE_P(
    Typed, PhoneFilterTest,
    ::testing::Values(PhoneCase{"Formatted", "+7 (916) 123-45-67", "+79161234567"},
                      PhoneCase{"CutToTwelve", "+7916123456789", "+79161234567"},
                      PhoneCase{"PlusElsewhereGoes", "79+16", "7916"},
                      PhoneCase{"LettersGo", "abc12", "12"}, PhoneCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhoneContactForm, OnlyDistinctNumbersLongerThanOneCount) {
    // "1" is dropped for its length and the repeated number is listed once, so three filled fields
    // give one number.
    EXPECT_EQ(KivPhoneContactForm::countingPhones("1", "79161234567", "79161234567"),
              QStringList{"79161234567"});
    EXPECT_EQ(KivPhoneContactForm::countingPhones("", "", ""), QStringList{});
    // Two digits are enough to count, and the result keeps the order of first appearance: "12"
    // stays ahead of "34" although it comes again last.
    EXPECT_EQ(KivPhoneContactForm::countingPhones("12", "34", "12"), (QStringList{"12", "34"}));
}

struct WakeupCase {
    const char* name;
    const char* last;
    const char* now;
    bool allowed;
};

class WakeupTest : public ::testing::TestWithParam<WakeupCase> {};

// Calendar minutes are compared, not elapsed seconds. 10:30:00 and 10:30:59 share a minute and are
// refused, while 10:59:50 and 11:00:10 are allowed only 20 seconds apart. The date counts too:
// 10:30 on the next day is allowed.
TEST_P(WakeupTest, RefusedWithinTheSameMinuteOfTheHour) {
    const QDateTime last = QDateTime::fromString(GetParam().last, Qt::ISODate);
    const QDateTime now = QDateTime::fromString(GetParam().now, Qt::ISODate);
    EXPECT_EQ(KivContactOperations::wakeupAllowed(last, now), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Times, WakeupTest,
    ::testing::Values(
        WakeupCase{"SecondWithinAMinute", "2026-01-05T10:30:00", "2026-01-05T10:30:59", false},
        WakeupCase{"AMinuteLater", "2026-01-05T10:30:00", "2026-01-05T10:31:00", true},
        WakeupCase{"AcrossTheHour", "2026-01-05T10:59:50", "2026-01-05T11:00:10", true},
        WakeupCase{"NextDaySameTime", "2026-01-05T10:30:00", "2026-01-06T10:30:10", true},
        WakeupCase{"NeverBefore", "", "2026-01-05T10:30:00", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
