/*
 * Checks the value rules of a single contact record by setting one thing and reading back what the
 * record makes of it, such as an application status from a wire number or an age from a date text.
 * Most checks are tables: a case struct holds input and expected output, one parameterised body
 * runs for each row, and the closing lambda turns the row into the test name. Displayed texts come
 * from kContactTestTexts, where text number 350 reads as "<350>", so expectations pin the number
 * of a text and not its wording. Each body builds its own record, so the tests can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "ContactTexts.h"
#include "KivBirthday.h"
#include "KivContactData.h"

namespace {

// ---- Identity and names ----

struct EmailCase {
    // Becomes part of the test name, so it must be unique within the table and hold nothing but
    // letters, digits and underscores.
    const char* label;
    const char* start;  // e-mail set first (or empty)
    const char* given;
    const char* user;
    const char* domain;
    const char* email;
};

class EmailTest : public ::testing::TestWithParam<EmailCase> {};

TEST_P(EmailTest, SplitsAtOneAtSignOnly) {
    const EmailCase& c = GetParam();
    KivContactData data;
    // Rows with an empty start run this on a fresh record, where there is nothing to clear.
    data.setEmail(QString::fromUtf8(c.start));
    data.setEmail(QString::fromUtf8(c.given));
    EXPECT_EQ(data.user(), QString::fromUtf8(c.user));
    EXPECT_EQ(data.domain(), QString::fromUtf8(c.domain));
    EXPECT_EQ(data.email(), QString::fromUtf8(c.email));
}

// The last row shows that email() is not simply the stored text: "ann@" is accepted and gives the
// user "ann", but without a domain the joined address is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmailTest,
    ::testing::Values(EmailCase{"plain", "", "ann@example.org", "ann", "example.org",
                                "ann@example.org"},
                      EmailCase{"two_at_signs_change_nothing", "ann@example.org", "a@b@c", "ann",
                                "example.org", "ann@example.org"},
                      EmailCase{"no_at_sign_changes_nothing", "ann@example.org", "ann", "ann",
                                "example.org", "ann@example.org"},
                      EmailCase{"empty_clears", "ann@example.org", "", "", "", ""},
                      EmailCase{"empty_domain_gives_no_email", "", "ann@", "ann", "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// The values are added from the weakest source to the strongest. With just an address both names
// show it, a nick then stands in for the missing alias, and an alias of its own finally wins
// without touching the nick. Setting the alias first would hide the middle step.
TEST(ContactNames, AliasAndNickPreferEachOtherThenTheEmail) {
    KivContactData data;
    data.setEmail(QStringLiteral("ann@example.org"));
    EXPECT_EQ(data.alias(), "ann@example.org");
    EXPECT_EQ(data.nick(), "ann@example.org");
    data.setNick(QStringLiteral("Annie"));
    EXPECT_EQ(data.alias(), "Annie");
    data.setAlias(QStringLiteral("Ann from work"));
    EXPECT_EQ(data.alias(), "Ann from work");
    EXPECT_EQ(data.nick(), "Annie");
}

// "inbox.example.org" is cut at its first dot and gives "inbox". A domain without a dot gives an
// empty name, not the whole domain.
TEST(ContactNames, DomainNameIsTheFirstLabelOfADottedDomain) {
    KivContactData data;
    data.setEmail(QStringLiteral("ann@inbox.example.org"));
    EXPECT_EQ(data.domainName(), "inbox");
    data.setDomain(QStringLiteral("localhost"));
    EXPECT_EQ(data.domainName(), "");
}

struct NameCase {
    const char* label;
    const char* given;
    const char* cleaned;
};

class ValidateNameTest : public ::testing::TestWithParam<NameCase> {};

// Characters outside the set are dropped without a replacement, and the ends are trimmed after
// that. "Anné ä中" first loses three letters and becomes "Ann " with a trailing space, which the
// trimming then removes; trimming first would leave that space in the result.
TEST_P(ValidateNameTest, KeepsOnlyTheAllowedSet) {
    EXPECT_EQ(KivContactData::validateName(QString::fromUtf8(GetParam().given)),
              QString::fromUtf8(GetParam().cleaned));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateNameTest,
    ::testing::Values(NameCase{"cyrillic_latin_digits", "Ёжик Ann 42!", "Ёжик Ann 42!"},
                      NameCase{"all_punctuation", ".*@!_- ()+?", ".*@!_- ()+?"},
                      NameCase{"line_feed_and_hash_dropped", "An\nn #1", "Ann 1"},
                      NameCase{"trimmed", "  \tAnn  ", "Ann"},
                      NameCase{"other_scripts_dropped", "Anné ä中", "Ann"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Status ----

struct WireCase {
    const char* label;
    // Unsigned and 32 bits wide because the top bit carries the invisible flag, as in 0x80000004.
    uint32_t wire;
    // Tells apart the statuses that share wire number 4; the other rows leave it empty.
    const char* uri;
    int status;
};

class WireStatusTest : public ::testing::TestWithParam<WireCase> {};

// The title is checked in each row too, because it must be stored even when the number falls back
// to offline.
TEST_P(WireStatusTest, BecomesTheApplicationStatus) {
    const WireCase& c = GetParam();
    KivContactData data;
    // This three-argument form takes the wire number and translates it, so 0 becomes 9. The
    // two-argument form used further down takes an application status as it is.
    data.setStatus(c.wire, QString::fromUtf8(c.uri), QStringLiteral("t"));
    EXPECT_EQ(data.status(), c.status);
    EXPECT_EQ(data.storedStatusTitle(), "t");
}

// User statuses are shifted by 9: status_4 becomes 13 and status_53 becomes 62. Numbers 25 and 31
// are holes in that range, and 54 lies past its end, so they read as offline. The number must be
// written plainly, so "05" and "+5" are refused as well. The invisible flag is looked at before
// the uri: without it, status_5 would give 14 and not 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, WireStatusTest,
    ::testing::Values(WireCase{"offline", 0, "", 9}, WireCase{"online", 1, "", 1},
                      WireCase{"away", 2, "", 2}, WireCase{"three_is_offline", 3, "", 9},
                      WireCase{"dnd", 4, "status_dnd", 5}, WireCase{"chat", 4, "status_chat", 6},
                      WireCase{"first_user_status", 4, "status_4", 13},
                      WireCase{"last_user_status", 4, "status_53", 62},
                      WireCase{"status_25_is_offline", 4, "status_25", 9},
                      WireCase{"status_31_is_offline", 4, "status_31", 9},
                      WireCase{"status_54_is_offline", 4, "status_54", 9},
                      WireCase{"leading_zero_is_offline", 4, "status_05", 9},
                      WireCase{"sign_is_offline", 4, "status_+5", 9},
                      WireCase{"no_uri_is_offline", 4, "", 9},
                      WireCase{"invisible_flag_wins", 0x80000004u, "status_5", 7},
                      WireCase{"unknown_kept", 5, "", 5}),
    [](const auto& info) { return std::string(info.param.label); });

struct TitleCase {
    const char* label;
    int status;
    // For the built-in statuses this is set to show that it is ignored; for a user status it is
    // the text shown.
    const char* stored;
    const char* shown;
};

class StatusTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(StatusTitleTest, ShowsTheLanguageNameOrTheStoredTitle) {
    const TitleCase& c = GetParam();
    KivContactData data;
    // Added for each row, though just status 12 shows it. The other rows prove that having a
    // number does not change their title.
    data.addPhone(QStringLiteral("79990001122"), true);
    data.setStatus(c.status, QString::fromUtf8(c.stored));
    EXPECT_EQ(data.statusTitle(kContactTestTexts), QString::fromUtf8(c.shown));
}

// Status 20 is a user status: its stored title is shown, and text 359 takes over when that title
// is empty. The phone row shows the number with a plus sign that is not part of the stored digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusTitleTest,
    ::testing::Values(TitleCase{"zero_is_offline", 0, "x", "<350>"},
                      TitleCase{"offline", 9, "x", "<350>"}, TitleCase{"online", 1, "x", "<351>"},
                      TitleCase{"away", 2, "", "<352>"}, TitleCase{"invisible", 7, "", "<353>"},
                      TitleCase{"dnd", 5, "", "<354>"}, TitleCase{"chat", 6, "", "<355>"},
                      TitleCase{"connecting", 8, "", "<356>"},
                      TitleCase{"not_authorized", 10, "", "<357>"},
                      TitleCase{"temporary", 11, "", "<358>"},
                      TitleCase{"phone_shows_first_custom_number", 12, "", "+79990001122"},
                      TitleCase{"user_status_with_title", 20, "At the sea", "At the sea"},
                      TitleCase{"user_status_without_title", 20, "", "<359>"}),
    [](const auto& info) { return std::string(info.param.label); });

// With no number to show, the title is empty and not a lone plus sign.
TEST(ContactStatus, PhoneContactWithoutCustomNumberHasAnEmptyTitle) {
    KivContactData data;
    data.setStatus(12, QString());
    EXPECT_EQ(data.statusTitle(kContactTestTexts), "");
}

// A single space stands for "no description". The check is isNull and not isEmpty, so the getter
// must return a null string here, which is stricter than an empty one.
TEST(ContactStatus, DescriptionOfOneSpaceIsNone) {
    KivContactData data;
    data.setStatusDescription(QStringLiteral(" "));
    EXPECT_TRUE(data.statusDescription().isNull());
    data.setStatusDescription(QStringLiteral("at work"));
    EXPECT_EQ(data.statusDescription(), "at work");
}

struct ImageCase {
    int status;
    const char* image;
};

class StatusImageTest : public ::testing::TestWithParam<ImageCase> {};

// The aligned picture is the plain name with "_a" added, so the table needs one name per status.
TEST_P(StatusImageTest, NamesTheResourcePicture) {
    EXPECT_EQ(KivContactData::statusImage(GetParam().status), GetParam().image);
    EXPECT_EQ(KivContactData::statusImageAligned(GetParam().status),
              QString::fromLatin1(GetParam().image) + "_a");
}

// The user statuses begin at 13 and end at 62. The gray entries at 34 and 40 are the same holes as
// in the wire table, 25 + 9 and 31 + 9, and 63 is the first number past the end. The test name is
// made from the status, so a status may appear once in this table.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusImageTest,
    ::testing::Values(ImageCase{0, "status_offline"}, ImageCase{9, "status_offline"},
                      ImageCase{1, "status_online"}, ImageCase{2, "status_away"},
                      ImageCase{5, "status_dnd"}, ImageCase{6, "status_ffc"},
                      ImageCase{7, "status_invisible"}, ImageCase{8, "status_connecting"},
                      ImageCase{12, "status_phone"}, ImageCase{10, "status_gray"},
                      ImageCase{11, "status_gray"}, ImageCase{3, "status_gray"},
                      ImageCase{13, "boleu"}, ImageCase{33, "telefon"},
                      ImageCase{34, "status_gray"}, ImageCase{35, "v_institute"},
                      ImageCase{38, "s0001"}, ImageCase{40, "status_gray"}, ImageCase{41, "s0004"},
                      ImageCase{54, "s0017"}, ImageCase{55, "cherep"}, ImageCase{59, "s0020"},
                      ImageCase{62, "music1"}, ImageCase{63, "status_gray"}),
    [](const auto& info) { return "status_" + std::to_string(info.param.status); });

// ---- Phones ----

TEST(ContactPhones, AddPhoneRefusesAFourthOrAnInvalidNumber) {
    KivContactData data;
    // A plus sign and an inner space make a number invalid. The two refusals take up no room,
    // since three more numbers still fit.
    EXPECT_FALSE(data.addPhone(QStringLiteral("+7999"), true));
    EXPECT_FALSE(data.addPhone(QStringLiteral("7999 1"), true));
    EXPECT_TRUE(data.addPhone(QStringLiteral("1"), true));
    EXPECT_TRUE(data.addPhone(QStringLiteral("2"), true));
    EXPECT_TRUE(data.addPhone(QStringLiteral("3"), true));
    EXPECT_FALSE(data.addPhone(QStringLiteral("4"), true));
    // The second argument chooses the list, true for custom and false for profile numbers. Filling
    // one must leave the other empty.
    EXPECT_EQ(data.phones(true), QStringList({"1", "2", "3"}));
    EXPECT_TRUE(data.phones(false).isEmpty());
}

// A text of one character is ignored, so "1" adds nothing although addPhone accepts it as a
// number. A longer text replaces the list: after "111,222", the text "33" leaves just "33".
TEST(ContactPhones, AddPhonesSplitsATextOfTwoOrMoreCharacters) {
    KivContactData data;
    data.addPhones(QStringLiteral("1"), false);
    EXPECT_TRUE(data.phones(false).isEmpty());
    data.addPhones(QStringLiteral("111,222"), false);
    EXPECT_EQ(data.phones(false), QStringList({"111", "222"}));
    data.addPhones(QStringLiteral("33"), false);
    EXPECT_EQ(data.phones(false), QStringList({"33"}));
}

// From the second change on, "111" stands in both lists. The custom one is found first and becomes
// "444", while the profile one keeps "111". An empty or unknown old number changes nothing and
// returns false.
TEST(ContactPhones, ChangePhoneSearchesCustomThenProfileNumbers) {
    KivContactData data;
    data.setPhones({"111", "222"}, false);
    EXPECT_TRUE(data.changePhone(QStringLiteral("222"), QStringLiteral("333")));
    EXPECT_EQ(data.phones(false), QStringList({"111", "333"}));
    data.setPhones({"111"}, true);
    EXPECT_TRUE(data.changePhone(QStringLiteral("111"), QStringLiteral("444")));
    EXPECT_EQ(data.phones(true), QStringList({"444"}));
    EXPECT_EQ(data.phones(false), QStringList({"111", "333"}));
    EXPECT_FALSE(data.changePhone(QString(), QStringLiteral("5")));
    EXPECT_FALSE(data.changePhone(QStringLiteral("999"), QStringLiteral("5")));
    // The joined list runs the other way round from the search: profile numbers first, then custom
    // ones.
    EXPECT_EQ(data.phonesAll(), QStringList({"111", "333", "444"}));
}

struct PhoneTextCase {
    const char* label;
    QStringList phones;
    const char* text;
};

class PhoneTextTest : public ::testing::TestWithParam<PhoneTextCase> {};

// A number that does not fit is left out together with its comma and is not cut, because a cut
// number would still look like a valid one.
TEST_P(PhoneTextTest, JoinsWholeNumbersWithinTheLimit) {
    const QByteArray text = KivContactData::phonesCStringFromArray(GetParam().phones);
    EXPECT_EQ(text, QByteArray(GetParam().text));
    EXPECT_LE(text.size(), KivContactData::kPhonesTextLimit);
}

// Two numbers of 13 digits, one of 11 and two commas make 13 + 1 + 13 + 1 + 11 = 39 bytes, which
// fits. A third number of 13 digits would make 41, so the text ends after the second number, at 27
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhoneTextTest,
    ::testing::Values(PhoneTextCase{"none", {}, ""},
                      PhoneTextCase{"one", {"79990001122"}, "79990001122"},
                      PhoneTextCase{"three",
                                    {"79990001122", "79990001133", "7999"},
                                    "79990001122,79990001133,7999"},
                      PhoneTextCase{"exactly_39_bytes",
                                    {"7999000112233", "7999000112244", "79990001122"},
                                    "7999000112233,7999000112244,79990001122"},
                      PhoneTextCase{"last_number_left_out_whole",
                                    {"7999000112233", "7999000112244", "7999000112255"},
                                    "7999000112233,7999000112244"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Age, birthday, zodiac, sex ----

qint64 utcSeconds(int year, int month, int day, int hour) {
    // Built in UTC, so the zone of the machine running the tests cannot move the day.
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc()).toSecsSinceEpoch();
}

struct AgeCase {
    const char* label;
    const char* birthDate;
    // The moment that counts as now, in seconds since the epoch. Passing it in keeps the expected
    // ages independent of the clock.
    qint64 reference;
    int age;
};

class AgeTest : public ::testing::TestWithParam<AgeCase> {};

TEST_P(AgeTest, CountsCompletedYears) {
    KivContactData data;
    data.setAgeWithBirthDate(QString::fromUtf8(GetParam().birthDate), GetParam().reference,
                             QTimeZone::utc());
    EXPECT_EQ(data.age(), GetParam().age);
}

// The year counts from the birthday itself: 29 on the day before, 30 on the day. Someone born on
// 29 February completes a year on 28 February in a common year, but on the 29th in a leap year, so
// 28 February 2004 still gives 3. A birth date after the reference gives 0, not a negative age.
INSTANTIATE_TEST_SUITE_P(
    Cases, AgeTest,
    ::testing::Values(
        AgeCase{"day_before", "1980-06-15", utcSeconds(2010, 6, 14, 12), 29},
        AgeCase{"on_the_day", "1980-06-15", utcSeconds(2010, 6, 15, 12), 30},
        AgeCase{"new_year_eve", "1980-01-01", utcSeconds(2010, 12, 31, 23), 30},
        AgeCase{"new_year_day", "1980-01-01", utcSeconds(2011, 1, 1, 0), 31},
        AgeCase{"leap_day_before_28_feb", "2000-02-29", utcSeconds(2001, 2, 27, 12), 0},
        AgeCase{"leap_day_on_28_feb", "2000-02-29", utcSeconds(2001, 2, 28, 12), 1},
        AgeCase{"leap_day_in_leap_year", "2000-02-29", utcSeconds(2004, 2, 28, 12), 3},
        AgeCase{"leap_day_on_29_feb", "2000-02-29", utcSeconds(2004, 2, 29, 12), 4},
        AgeCase{"born_later", "2020-01-01", utcSeconds(2010, 1, 1, 12), 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Read in UTC the same moment would give 29, so an age of 30 shows that the zone is applied to the
// reference. The birth date itself is not shifted.
TEST(ContactAge, ReferenceDayIsTakenInTheGivenZone) {
    KivContactData data;
    // 23:00 UTC on 14 June is already 15 June in Moscow.
    data.setAgeWithBirthDate(QStringLiteral("1980-06-15"), utcSeconds(2010, 6, 14, 23),
                             QTimeZone("Europe/Moscow"));
    EXPECT_EQ(data.age(), 30);
    EXPECT_EQ(data.birthDate(), QDate(1980, 6, 15));
}

// The age is set to 7 beforehand so that "left alone" differs from "reset to 0". "1980-02-30" has
// the right form but is no calendar day, and it must be refused like the malformed texts.
TEST(ContactAge, TextThatIsNotADateChangesNothing) {
    for (const char* text :
         {"1980-06", "1980-06-15-1", "1980-02-30", "1980-xx-01", "", "1980--15"}) {
        KivContactData data;
        data.setAge(7);
        data.setAgeWithBirthDate(QString::fromUtf8(text), utcSeconds(2010, 6, 14, 12));
        EXPECT_EQ(data.age(), 7) << text;
        EXPECT_FALSE(data.birthDate().isValid()) << text;
    }
}

TEST(ContactAge, AgeStringIsEmptyBelowOne) {
    KivContactData data;
    EXPECT_EQ(data.ageString(), "");
    data.setAge(30);
    EXPECT_EQ(data.ageString(), "30");
}

// Month names are texts 375 to 386, that is 374 plus the month. The day has no leading zero, and a
// record without a birthday gives an empty text.
TEST(ContactBirthday, TextIsTheCalendarDate) {
    // Kept as a date, not as midnight UTC, so no zone moves it a day.
    KivContactData data;
    data.setAgeWithBirthDate(QStringLiteral("1990-01-31"), utcSeconds(2010, 6, 14, 12));
    EXPECT_EQ(data.birthdayString(kContactTestTexts), "31 <375> 1990");
    data.setBirthday(QDate(1990, 12, 1));
    EXPECT_EQ(data.birthdayString(kContactTestTexts), "1 <386> 1990");
    EXPECT_EQ(KivContactData().birthdayString(kContactTestTexts), "");
}

struct AnniversaryCase {
    const char* label;
    QDate birthday;
    QDate today;
    int days;
};

class AnniversaryTest : public ::testing::TestWithParam<AnniversaryCase> {};

// Today is a parameter here as well, so the result does not depend on the date of the run.
TEST_P(AnniversaryTest, CountsDaysToTheNextAnniversary) {
    EXPECT_EQ(KivBirthday::daysToNextAnniversary(GetParam().birthday, GetParam().today),
              GetParam().days);
}

// A birthday that is today gives 0, and one that was yesterday gives 364. For 29 February the day
// counted to is the 28th in 2011, one day from the 27th, and the 29th in 2012, two days from it.
// After 28 February 2011 the next one is 29 February 2012, which is 365 days from 1 March. An
// invalid date gives -1, which no real distance can be.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnniversaryTest,
    ::testing::Values(
        AnniversaryCase{"today", QDate(1980, 6, 15), QDate(2010, 6, 15), 0},
        AnniversaryCase{"tomorrow", QDate(1980, 6, 16), QDate(2010, 6, 15), 1},
        AnniversaryCase{"yesterday_is_next_year", QDate(1980, 6, 14), QDate(2010, 6, 15), 364},
        AnniversaryCase{"across_year_end", QDate(1980, 1, 2), QDate(2010, 12, 30), 3},
        AnniversaryCase{"new_year_from_eve", QDate(1980, 1, 1), QDate(2010, 12, 31), 1},
        AnniversaryCase{"after_february_in_leap_year", QDate(1980, 3, 1), QDate(2012, 2, 28), 2},
        AnniversaryCase{"leap_day_in_common_year", QDate(2000, 2, 29), QDate(2011, 2, 27), 1},
        AnniversaryCase{"leap_day_in_leap_year", QDate(2000, 2, 29), QDate(2012, 2, 27), 2},
        AnniversaryCase{"leap_day_passed", QDate(2000, 2, 29), QDate(2011, 3, 1), 365},
        AnniversaryCase{"no_birthday", QDate(), QDate(2011, 3, 1), -1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ContactProfile, ZodiacAndSexNamesOnlyForKnownValues) {
    KivContactData data;
    // The values just outside 1 to 12, and a negative one, since the field is signed. Sign names
    // are texts 388 to 399, that is 387 plus the sign.
    for (int sign : {0, 13, -1}) {
        data.setZodiac(static_cast<int8_t>(sign));
        EXPECT_EQ(data.zodiacString(kContactTestTexts), "") << sign;
    }
    data.setZodiac(1);
    EXPECT_EQ(data.zodiacString(kContactTestTexts), "<388>");
    data.setZodiac(12);
    EXPECT_EQ(data.zodiacString(kContactTestTexts), "<399>");
    EXPECT_EQ(KivContactData::sexString(1, kContactTestTexts), "<371>");
    EXPECT_EQ(KivContactData::sexString(2, kContactTestTexts), "<372>");
    EXPECT_EQ(KivContactData::sexString(3, kContactTestTexts), "");
}

// ---- Client program ----

struct AgentCase {
    const char* label;
    // Items of the form key=value separated by spaces, with or without quotes around the value.
    const char* agent;
    const char* name;
    const char* text;
    const char* image;
};

class UserAgentTest : public ::testing::TestWithParam<AgentCase> {};

// The name is the raw client value, while the shown text uses a language name with version and
// build added when present. The picture is looked up by the name read back from the record, not by
// the agent text.
TEST_P(UserAgentTest, NamesTheClientWithVersionAndBuild) {
    const AgentCase& c = GetParam();
    KivContactData data;
    data.setUserAgent(QString::fromUtf8(c.agent));
    EXPECT_EQ(data.userAgentName(), QString::fromUtf8(c.name));
    EXPECT_EQ(data.userAgentString(kContactTestTexts), QString::fromUtf8(c.text));
    EXPECT_EQ(KivContactData::clientImage(data.userAgentName()), QString::fromUtf8(c.image));
}

// An unknown client keeps its name and version but is shown as text 417 and has no picture. The
// same text serves an agent that holds no usable item, even one of spaces alone, while an empty
// agent gives no text at all. The "%@%s" row demands that a version is inserted as it stands and
// not treated as a format.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserAgentTest,
    ::testing::Values(
        AgentCase{"own", "client=\"macvesk\" version=\"1.0\" build=\"091221\"", "macvesk",
                  "<401> version 1.0 (build 091221)", "client_type_mac"},
        AgentCase{"desktop_without_build", "client=desktop version=5.1", "desktop",
                  "<400> version 5.1", "client_type_win"},
        AgentCase{"mobile_name_only", "client=\"mobile\"", "mobile", "<402>", "client_type_java"},
        AgentCase{"web_chat", "client=webchat", "webchat", "<403>", "client_type_web"},
        AgentCase{"web_mail", "client=webmail", "webmail", "<404>", "client_type_web"},
        AgentCase{"unknown_client", "client=\"other\" version=\"2\"", "other", "<417> version 2",
                  ""},
        AgentCase{"item_without_equals", "other", "", "<417>", ""},
        AgentCase{"only_spaces", "   ", "", "<417>", ""},
        AgentCase{"version_is_not_a_format", "client=x version=%@%s", "x", "<417> version %@%s",
                  ""},
        AgentCase{"none", "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Copy and reset ----

TEST(ContactRecord, CopiesAreIndependentAndResetEmpties) {
    KivContactData data;
    data.setEmail(QStringLiteral("ann@example.org"));
    data.setStatus(1, QStringLiteral("here"));
    data.setPhones({"111"}, true);
    data.setBirthday(QDate(1990, 1, 31));
    // Phones and alias are then changed in the copy alone. The original must keep "111" and still
    // show its address as the alias, since no alias was set on it.
    KivContactData copy = data;
    copy.setPhones({"222"}, true);
    copy.setAlias(QStringLiteral("Other"));
    EXPECT_EQ(data.phones(true), QStringList({"111"}));
    EXPECT_EQ(data.alias(), "ann@example.org");
    EXPECT_EQ(copy.birthDate(), QDate(1990, 1, 31));
    EXPECT_EQ(copy.status(), 1);
    data.reset();
    // After a reset the status is -1, which is distinct from both 0 and 9, the two values shown as
    // offline.
    EXPECT_EQ(data.status(), -1);
    EXPECT_TRUE(data.email().isEmpty());
    EXPECT_TRUE(data.phonesAll().isEmpty());
    EXPECT_FALSE(data.birthDate().isValid());
}

}  // namespace
