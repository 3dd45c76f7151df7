// The search form's criteria: the request they make, the input filtering of
// the fields, and how they are kept in the account's data file.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

#include "KivDataRoot.h"
#include "KivSearchInfo.h"
#include "KivSearchLists.h"
#include "KivServiceDomains.h"
#include "KivSettings.h"

namespace {

// The fields of a request, as "name=value" for each one that is sent.
std::string sent(const KivSearchRequest& r) {
    // The record holds plain character pointers, so they are read here while the request is still
    // alive.
    const TDovSearch s = r.record();
    std::string out;
    // A null pointer means that the field is not sent, while an empty string would still appear as
    // "name=". The calls below fix the order of the output, and expected strings must follow it:
    // online comes before city_id, and country_id is last.
    auto add = [&](const char* name, const char* value) {
        if (value == nullptr) return;
        if (!out.empty()) out += ' ';
        out += std::string(name) + '=' + value;
    };
    add("user", s.user);
    add("domain", s.domain);
    add("nickname", s.nickname);
    add("firstname", s.firstname);
    add("lastname", s.lastname);
    add("sex", s.sex);
    add("birthday", s.birthday);
    add("date1", s.date1);
    add("date2", s.date2);
    add("online", s.online);
    add("status", s.status);
    add("city_id", s.city_id);
    add("zodiac", s.zodiac);
    add("birthday_day", s.birthday_day);
    add("birthday_month", s.birthday_month);
    add("country_id", s.country_id);
    return out;
}

// Expected text is compared only when no error is expected, so refused cases leave it empty.
struct MappingCase {
    const char* name;
    KivSearchInfo info;
    std::string expected;
    KivSearchRequest::Error error = KivSearchRequest::Error::none;
};

// Untouched criteria, which must send nothing at all: even the online restriction is off here,
// unlike in criteria restored from an empty file.
KivSearchInfo details() {
    return KivSearchInfo{};
}

KivSearchInfo byEmail(const QString& email) {
    KivSearchInfo info;
    info.searchByEmail = true;
    info.email = email;
    return info;
}

// The criteria are taken by value, so each case changes its own copy and starts from the same
// base.
template <typename F>
KivSearchInfo with(KivSearchInfo info, F change) {
    change(info);
    return info;
}

class SearchMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(SearchMapping, SendsTheFieldsOfTheCriteria) {
    const MappingCase& c = GetParam();
    // The request is told whether the country has regions and does not look it up itself. Country
    // 24 has them and 82 does not, which decides whether a region is sent.
    const KivSearchRequest request = KivSearchRequest::make(
        c.info, !KivSearchLists::regions(c.info.country).isEmpty(), KivServiceDomains::defaults());
    EXPECT_EQ(request.error(), c.error);
    // A refused request has no fields worth comparing, so its record is not asked for.
    if (c.error == KivSearchRequest::Error::none) {
        EXPECT_EQ(sent(request), c.expected);
    }
}

// Taken from the default list so that the accepted addresses keep matching a known domain if that
// list changes. The list must not be empty.
const QString kDomain = KivServiceDomains::defaults().publicDomains.first();

// Each case fills just the criteria it is about, so any extra field in the output is an error.
// Email cases cover the path where the details are ignored: the address is trimmed and
// lower-cased, then split at its single "@" into user and domain. An empty address has its own
// error, while a missing or second "@" and an unknown domain share another.
INSTANTIATE_TEST_SUITE_P(
    Criteria, SearchMapping,
    ::testing::Values(
        MappingCase{"EmptyDetailsSendNothing", details(), ""},
        MappingCase{"TextsTrimmedOfSpacesAndTabs",
                    with(details(),
                         [](auto& i) {
                             i.nick = " \tНик ";
                             i.name = "Anna\t";
                             // Spaces alone become empty after trimming, so no lastname is sent.
                             // The letters of the other names keep their case.
                             i.surname = "  ";
                         }),
                    "nickname=Ник firstname=Anna"},
        MappingCase{"AgesSwappedIntoLowerAndUpper",
                    with(details(),
                         [](auto& i) {
                             // The ages are typed as text and compared as numbers, and the smaller
                             // goes first: 30 and 18 are sent as date1=18 and date2=30. One age
                             // alone sends neither, as the next case shows.
                             i.ageFrom = "30";
                             i.ageTo = "18";
                         }),
                    "date1=18 date2=30"},
        MappingCase{"ASingleAgeSendsNoAge", with(details(), [](auto& i) { i.ageFrom = "30"; }), ""},
        MappingCase{"DayWithoutMonthSendsNothing",
                    with(details(), [](auto& i) { i.birthday = 12; }), ""},
        MappingCase{"MonthWithoutDaySendsTheMonth",
                    with(details(), [](auto& i) { i.birthmonth = 5; }), "birthday_month=5"},
        MappingCase{"DayAndMonth",
                    with(details(),
                         [](auto& i) {
                             // A day is sent only together with a month, while a month can stand
                             // alone, as the two cases before show.
                             i.birthday = 31;
                             i.birthmonth = 12;
                         }),
                    "birthday_day=31 birthday_month=12"},
        MappingCase{"ZodiacCriterionIgnoresTheBirthday",
                    with(details(),
                         [](auto& i) {
                             // The flag chooses between sign and birthday, so the day and month
                             // filled in below must not be sent even though both are valid.
                             i.searchZodiac = true;
                             i.zodiac = 7;
                             i.birthday = 3;
                             i.birthmonth = 4;
                         }),
                    "zodiac=7"},
        MappingCase{"SexCountryRegionAndOnline",
                    with(details(),
                         [](auto& i) {
                             i.gender = 2;
                             i.country = 24;
                             // The region travels in the field city_id, and is sent because
                             // country 24 has a region list.
                             i.region = 226;
                             i.onlineOnly = true;
                         }),
                    "sex=2 online=1 city_id=226 country_id=24"},
        MappingCase{"RegionOfACountryWithoutRegionsIsNotSent",
                    with(details(),
                         [](auto& i) {
                             i.country = 82;
                             // The number belongs to a region of another country, as could remain
                             // after the country is changed. Country 82 has no region list, so
                             // only the country is sent.
                             i.region = 226;
                         }),
                    "country_id=82"},
        MappingCase{"EmailInCapitalsSentLowerCased",
                    byEmail(" Someone@" + kDomain.toUpper() + "\t"),
                    "user=someone domain=" + kDomain.toStdString()},
        MappingCase{"EmailIgnoresTheDetails",
                    with(byEmail("a@" + kDomain), [](auto& i) { i.nick = "x"; }),
                    "user=a domain=" + kDomain.toStdString()},
        MappingCase{"EmptyEmailRefused", byEmail(" \t"), "", KivSearchRequest::Error::emptyEmail},
        MappingCase{"ForeignDomainRefused", byEmail("a@elsewhere.test"), "",
                    KivSearchRequest::Error::badEmail},
        MappingCase{"TwoAtSignsRefused", byEmail("a@b@" + kDomain), "",
                    KivSearchRequest::Error::badEmail},
        MappingCase{"NoAtSignRefused", byEmail("someone"), "", KivSearchRequest::Error::badEmail}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchInputFiltering, AgeFieldsKeepTwoDigitsAndNamesAreCut) {
    // Letters are removed before the length is cut: "a1b2c3" becomes "123" and then "12". Cutting
    // first would leave only "1".
    EXPECT_EQ(pureInteger("a1b2c3", 2), "12");
    EXPECT_EQ(pureInteger("x", 2), "");
    EXPECT_EQ(pureInteger("٣4", 2), "4");  // digits of other scripts are not ASCII digits
    EXPECT_EQ(cutString(QString(30, u'n'), 24), QString(24, u'n'));
}

TEST(SearchLists, RegionsExistForFourCountries) {
    EXPECT_EQ(KivSearchLists::countries().size(), 55);
    // The 91 entries include the one with tag 0, which must come first as the last check shows.
    EXPECT_EQ(KivSearchLists::regions(24).size(), 91);
    EXPECT_EQ(KivSearchLists::regions(39).size(), 28);
    EXPECT_EQ(KivSearchLists::regions(84).size(), 17);
    EXPECT_EQ(KivSearchLists::regions(93).size(), 15);
    EXPECT_TRUE(KivSearchLists::regions(82).isEmpty());
    EXPECT_EQ(KivSearchLists::regions(24).first().tag, 0);
}

class SearchStore : public ::testing::Test {
  protected:
    QTemporaryDir dir_;
    // A folder below the temporary one, which QTemporaryDir itself does not create. dir_ has to be
    // declared first because its path is used here.
    KivDataRoot root_{dir_.path() + "/Vtq"};
    QStringList file_ = KivSettings::accountFile("me@kiv.test");
    // This is done in SetUp and not in a constructor because ASSERT_TRUE returns from its
    // function, which a constructor does not allow. A failure here skips the test body.
    void SetUp() override { ASSERT_TRUE(KivSettings::prepare(root_, file_)); }
};

// Nearly every value differs from what an empty file would give, so a field that is not stored
// shows up in the comparison. The online restriction is off for that reason, as a missing value
// reads as on.
KivSearchInfo filledInfo() {
    KivSearchInfo info;
    info.storeResults = true;
    info.searchZodiac = true;
    info.nick = "nick";
    info.name = "Имя";
    info.surname = "Surname";
    info.gender = 1;
    info.country = 24;
    info.region = 226;
    info.birthday = 4;
    info.birthmonth = 5;
    info.zodiac = 9;
    info.ageFrom = "18";
    info.ageTo = "30";
    info.onlineOnly = false;
    info.showPhoto = true;
    // The address is filled in to show that it is not written to the file.
    info.email = "not@kept.test";
    return info;
}

TEST_F(SearchStore, RememberedCriteriaComeBackWithoutTheEmail) {
    KivSearchInfo info = filledInfo();
    {
        // The inner block destroys these settings before new ones are opened below, so the values
        // must come back from the file and not from memory.
        KivSettings settings(root_, file_);
        KivSearchStore::store(settings, info);
    }
    KivSettings settings(root_, file_);
    // The expected value differs from the stored one in two ways: the address is gone, and
    // restoring marks the criteria as valid.
    info.email.clear();
    info.valid = true;
    EXPECT_EQ(KivSearchStore::restore(settings), info);
}

TEST_F(SearchStore, WithoutRememberingOnlyTheTwoBoxesComeBack) {
    // The filled criteria are kept here so that the test can show their values do not reach the
    // file when remembering is off.
    KivSearchInfo info = filledInfo();
    info.storeResults = false;
    info.onlineOnly = true;
    info.showPhoto = false;
    {
        KivSettings settings(root_, file_);
        KivSearchStore::store(settings, info);
        EXPECT_EQ(settings.get("search/nick"), "");
        // The keys are written with default values instead of being left alone, so criteria
        // remembered earlier would not remain in the file.
        EXPECT_EQ(settings.get("search/country"), "0");
        // This key has the opposite sense of searchZodiac: "Y" means birthday. The sign choice in
        // info was on, so its default is what was stored.
        EXPECT_EQ(settings.get("search/byBirthDay"), "Y");
    }
    KivSettings settings(root_, file_);
    // Starts from default criteria, so each field not set below is expected to be back at its
    // default.
    KivSearchInfo expected;
    expected.valid = true;
    expected.onlineOnly = true;
    expected.showPhoto = false;
    EXPECT_EQ(KivSearchStore::restore(settings), expected);
}

TEST_F(SearchStore, MissingAndDamagedValuesReadAsDefaults) {
    KivSettings settings(root_, file_);
    KivSearchInfo empty = KivSearchStore::restore(settings);
    EXPECT_FALSE(empty.storeResults);
    // Both boxes read as on when their keys are missing, although freshly made criteria have the
    // online restriction off. That is why the tests set it explicitly.
    EXPECT_TRUE(empty.onlineOnly);
    EXPECT_TRUE(empty.showPhoto);

    settings.set("search/storeParams", "Y");
    // Eleven digits do not fit in a 32-bit int. The number must read as 0, not as a cut-off value
    // that might name some other country.
    settings.set("search/country", "99999999999");
    // Text that is not a number also reads as 0, and does not stop the remaining values from being
    // restored.
    settings.set("search/sex", "x");
    const KivSearchInfo info = KivSearchStore::restore(settings);
    EXPECT_TRUE(info.storeResults);
    EXPECT_FALSE(info.searchByEmail);  // no "extendedSearch": details
    EXPECT_TRUE(info.searchZodiac);    // no "byBirthDay": zodiac
    EXPECT_EQ(info.country, 0);
    EXPECT_EQ(info.gender, 0);
}

}  // namespace
