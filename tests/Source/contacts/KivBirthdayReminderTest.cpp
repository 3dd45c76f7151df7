// The birthday reminder: days counted across the year end and around
// 29 February, the plural of the unit word, the pages its buttons open and
// which buttons close it.
#include <gtest/gtest.h>

#include "KivBirthdayReminderController.h"
#include "KivContactViewController.h"

#include <QUrlQuery>

namespace {

// Stands in for the language table. Plain numbers come back as "#n", so an expected line shows
// which text was picked, while 821 and 822 keep their placeholders: 821 takes alias, address and
// day phrase, 822 the number and the unit word.
QString text(uint16_t number) {
    switch (number) {
        case 821:
            return QStringLiteral("%@ (%@): birthday %@");
        case 822:
            return QStringLiteral("in %@ %@");
        default:
            return QStringLiteral("#%1").arg(number);
    }
}

// `today` is part of the case, so the results don't depend on the clock. A default QDate is
// invalid and stands for a contact without a birthday, for which the expected line is empty.
struct DaysCase {
    const char* name;
    QDate birthday;
    QDate today;
    const char* line;
};

class ReminderDays : public ::testing::TestWithParam<DaysCase> {};

// The alias and address in the line come from the contact given to setParent, so that call has to
// precede birthdayText. The user's own data, the service settings and the hooks stay empty, as the
// text needs none of them.
TEST_P(ReminderDays, CountsToTheNextAnniversary) {
    const auto& c = GetParam();
    KivContactData data;
    data.setEmail("bob@kiv.test");
    data.setAlias("Bob");
    data.setBirthday(c.birthday);
    KivContactViewController contact(data, 20, 0, nullptr);
    KivContactData own;
    KivBirthdayReminderController reminder(own, {}, text, {});
    reminder.setParent(&contact);
    EXPECT_EQ(reminder.birthdayText(c.today), QString::fromUtf8(c.line));
}

// The leap cases fail if days are counted by day of the year in the birth year. 1 March is day 61
// in 1988 but day 60 in 2026, so from 28 February 2026 (day 59) that would give 2 instead of 1. In
// 2028 the way from 27 February to 1 March passes the 29th and takes 3 days. A birthday on 29
// February falls on the 28th in a common year, hence one day from 27 February 2026.
INSTANTIATE_TEST_SUITE_P(Calendar, ReminderDays,
                         ::testing::Values(DaysCase{"Today",
                                                    {1990, 5, 4},
                                                    {2026, 5, 4},
                                                    "Bob (bob@kiv.test): birthday #828"},
                                           DaysCase{"TomorrowAcrossTheYearEnd",
                                                    {1990, 1, 1},
                                                    {2026, 12, 31},
                                                    "Bob (bob@kiv.test): birthday #827"},
                                           DaysCase{"ThreeDaysAcrossTheYearEnd",
                                                    {1990, 1, 2},
                                                    {2026, 12, 30},
                                                    "Bob (bob@kiv.test): birthday in 3 #824"},
                                           DaysCase{"LeapYearBirthInMarch",
                                                    {1988, 3, 1},
                                                    {2026, 2, 28},
                                                    "Bob (bob@kiv.test): birthday #827"},
                                           DaysCase{"LeapDayInACommonYear",
                                                    {1988, 2, 29},
                                                    {2026, 2, 27},
                                                    "Bob (bob@kiv.test): birthday #827"},
                                           DaysCase{"LeapDayInALeapYear",
                                                    {1988, 2, 29},
                                                    {2028, 2, 28},
                                                    "Bob (bob@kiv.test): birthday #827"},
                                           DaysCase{"MarchInALeapYear",
                                                    {1990, 3, 1},
                                                    {2028, 2, 27},
                                                    "Bob (bob@kiv.test): birthday in 3 #824"},
                                           DaysCase{"NoBirthday", {}, {2026, 2, 27}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// 0, 1 and 2 have phrases of their own, without a number. From 3 on the last digits choose the
// word: 21 ends in 1 and takes #823, 3 and 22 take #824, 5 takes #825. 11 and 111 take #825 as
// well, because an ending of 11 overrides the last digit 1; testing only the last digit would give
// them #823.
TEST(ReminderPlural, UnitWordFollowsTheNumber) {
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "#828"},        {1, "#827"},        {2, "#826"},
        {3, "in 3 #824"},   {5, "in 5 #825"},   {11, "in 11 #825"},
        {21, "in 21 #823"}, {22, "in 22 #824"}, {111, "in 111 #825"}};
    for (const auto& [days, expected] : cases)
        EXPECT_EQ(KivBirthdayReminderController::daysText(days, text), expected) << days;
}

// Each hook only records its call, so the test sees what a button asks for without opening
// anything. Zoom, photo and details leave the reminder open; card and message close it.
TEST(ReminderButtons, PagesAndWhichButtonsClose) {
    KivContactData data;
    // The domain has three labels so that the pages show which part they use: only the first,
    // "list", followed by the user "bob".
    data.setEmail("bob@list.kiv.test");
    data.setNick("Bob & Co");
    KivContactViewController contact(data, 20, 0, nullptr);
    KivContactData own;
    own.setEmail("ann@kiv.test");
    own.setNick("Ann");
    KivServiceSettings service;
    service.redirectHost = "r.test";
    service.socialHost = "my.test";
    service.cardsHost = "cards.test";
    service.photoHost = "photo.test";
    // The hooks capture this list and the counters by reference, so they are declared before the
    // reminder and outlive it.
    std::vector<QUrl> opened;
    int messages = 0, profiles = 0, closed = 0;
    KivBirthdayReminderController::Hooks hooks;
    hooks.openUrl = [&](const QUrl& url, KivContactViewController&) { opened.push_back(url); };
    hooks.showMessageWindow = [&](KivContactViewController&) { ++messages; };
    hooks.showAnketaWindow = [&](KivContactViewController&) { ++profiles; };
    hooks.close = [&] { ++closed; };
    KivBirthdayReminderController reminder(own, service, text, hooks);
    reminder.setParent(&contact);
    using B = KivBirthdayReminderController::Button;
    const QDate today(2026, 12, 31);

    reminder.buttonPressed(B::zoom, today);
    reminder.buttonPressed(B::photo, today);
    reminder.buttonPressed(B::details, today);
    // `closed` is checked between presses rather than once at the end, so a wrong close can be
    // pinned to its button.
    EXPECT_EQ(closed, 0);
    reminder.buttonPressed(B::card, today);
    EXPECT_EQ(closed, 1);
    reminder.buttonPressed(B::message, today);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(profiles, 1);
    // An ASSERT, because the lines below index three entries. Zoom, photo and card each open a
    // page, in the order pressed; details and message go to their own hooks.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], QUrl("http://my.test/list/bob/zoom.html"));
    EXPECT_EQ(opened[1], QUrl("http://r.test/cln4576/photo.test/list/bob"));
    const QUrl card = opened[2];
    EXPECT_EQ(card.host(), "r.test");
    EXPECT_EQ(card.path(), "/cln2269/cards.test/event.html");
    // The nick's "&" stays part of the value instead of starting a new field.
    const QUrlQuery query(card);
    // FullyDecoded is needed to compare with a plain "&"; the default form would leave it as %26.
    EXPECT_EQ(query.queryItemValue("To", QUrl::FullyDecoded), "Bob & Co");
    EXPECT_EQ(query.queryItemValue("senderemail"), "ann@kiv.test");
    // The date sent is the day of the press, 31.12.2026, and not the birthday: this contact has
    // none set.
    EXPECT_EQ(query.queryItemValue("send_day"), "31");
    EXPECT_EQ(query.queryItemValue("send_mon"), "12");
    EXPECT_EQ(query.queryItemValue("send_year"), "2026");
}

}  // namespace
