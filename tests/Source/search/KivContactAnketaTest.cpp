// The profile window's logic: the extra-phone input filter, the addresses of
// its links, and what it shows of the status and the phones.
#include <gtest/gtest.h>

#include <string>

#include "KivContactAnketaWindowController.h"

namespace {

using Anketa = KivContactAnketaWindowController;

// One input and its filtered form. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct PhoneCase {
    const char* name;
    QString typed;
    QString shown;
};

class AnketaPhoneInput : public ::testing::TestWithParam<PhoneCase> {};

TEST_P(AnketaPhoneInput, KeepsAPlusAndTheDigits) {
    EXPECT_EQ(Anketa::phoneNumber(GetParam().typed), GetParam().shown);
}

// Everything but digits is dropped and one plus is put in front, so "12+34" gives "+1234". The
// limit of twelve counts the plus, which leaves eleven digits of the sixteen typed. Letters alone
// still give "+", while empty input gives no plus, so a cleared field stays empty.
INSTANTIATE_TEST_SUITE_P(
    Typed, AnketaPhoneInput,
    ::testing::Values(PhoneCase{"SpacesBracketsAndDashes", "+7 (912) 345-67", "+791234567"},
                      PhoneCase{"LettersOnly", "abc", "+"},
                      PhoneCase{"TypedPlusInsideDropped", "12+34", "+1234"},
                      PhoneCase{"EmptyStaysEmpty", "", ""},
                      PhoneCase{"CutAtTwelve", "1234567890123456", "+12345678901"}),
    [](const auto& info) { return std::string(info.param.name); });

KivContactData someone() {
    KivContactData data;
    // The plus and ampersand have a meaning of their own in a query, so this address shows whether
    // the links escape them.
    data.setEmail("a+b&c@mail.kiv.test");
    data.setZodiac(5);
    data.setBirthday(QDate(1990, 7, 31));
    return data;
}

Anketa::Services services() {
    // Only the hosts are filled in; a test that needs texts or contact lookup adds those functions
    // to its own copy.
    Anketa::Services s;
    s.hosts.webmailHost = "mail.kiv.test";
    s.hosts.horoscopeHost = "horo.kiv.test";
    s.hosts.socialHost = "my.kiv.test";
    return s;
}

TEST(AnketaLinks, AddressesCarryTheUserSafely) {
    KivContactData data = someone();
    Anketa anketa(services(), data, 1);
    // Left as it is, "&" would end the To value early and "+" could be read as a space. Full
    // encoding is requested so that the escapes are visible in the comparison.
    EXPECT_EQ(anketa.emailUrl().toString(QUrl::FullyEncoded).toStdString(),
              "http://mail.kiv.test/cgi-bin/sentmsg?To=a%2Bb%26c%40mail.kiv.test");
    // The stored date's own day, not the day after.
    EXPECT_EQ(anketa.horoscopeUrl().toString(),
              "http://horo.kiv.test/passport.html?action=get_sign&day=31&month=7&year=1990");
    EXPECT_EQ(anketa.pageUrl(Anketa::Page::picture).toString(QUrl::FullyEncoded).toStdString(),
              "http://my.kiv.test/mail/a%2Bb%26c/zoom.html");
    EXPECT_TRUE(anketa.clientUrl().isEmpty());
    // The window reads the contact data when asked, so changes made after it was built take effect
    // in the next link.
    data.setUserAgent(R"(client="macvesk" version="1.0")");
    EXPECT_FALSE(anketa.clientUrl().isEmpty());
    // The birthday is still set, so the missing zodiac sign alone is enough to leave out the
    // horoscope link.
    data.setZodiac(0);
    EXPECT_TRUE(anketa.horoscopeUrl().isEmpty());
}

TEST(AnketaContent, StatusAndPhones) {
    KivContactData data = someone();
    data.setStatus(2, QString());
    Anketa::Services s = services();
    // Only number 352 has a text, so "Away" shows that status 2 was turned into the right text
    // number.
    s.text = [](uint16_t n) { return n == 352 ? QStringLiteral("Away") : QString(); };
    Anketa anketa(s, data, 1);
    EXPECT_EQ(anketa.statusText(), "Away");
    data.setStatusDescription("at lunch");
    EXPECT_EQ(anketa.statusText(), "Away (at lunch)");

    // The flag separates the two lists: false for the profile's phones, true for the extra ones.
    data.setPhones({"111", "222", "333", "444"}, false);
    data.setPhones({"555"}, true);
    anketa.updateWindowContent();
    // Three phones fit in each list. The fourth profile phone is left out, while the single extra
    // phone is padded with empty entries, so both have a fixed length.
    EXPECT_EQ(anketa.profilePhones(), (QStringList{"+111", "+222", "+333"}));
    EXPECT_EQ(anketa.extraPhones(), (QStringList{"+555", "", ""}));
}

class AnketaOutsideTheList : public ::testing::TestWithParam<int> {};

TEST_P(AnketaOutsideTheList, PhonesAreNeitherEditedNorSaved) {
    KivContactData data = someone();
    data.setPhones({"555"}, true);
    Anketa::Services s = services();
    // Declared before the window because the lookup function refers to it. The lookup returns
    // nobody, but the point is that it must not be called at all for these groups.
    bool asked = false;
    s.contactWithEmail = [&](const QString&) {
        asked = true;
        return std::optional<Anketa::ListedContact>();
    };
    Anketa anketa(s, data, GetParam());
    EXPECT_FALSE(anketa.extraPhonesEditable());
    EXPECT_TRUE(anketa.setExtraPhone(0, "123").isEmpty());
    // Closing must be allowed at once, since there is nothing to save and so no reason to look the
    // contact up.
    EXPECT_TRUE(anketa.windowShouldClose());
    EXPECT_FALSE(asked);
    EXPECT_EQ(data.phones(true), QStringList{"555"});
}

INSTANTIATE_TEST_SUITE_P(Groups, AnketaOutsideTheList,
                         ::testing::Values(Anketa::kNotInListGroup, Anketa::kTemporaryGroup));

}  // namespace
