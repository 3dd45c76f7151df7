/*
 * Turns the search criteria into a request for the core and keeps them in the account's settings.
 * KivSearchRequest::make() fills its strings from either the e-mail or the other criteria, and
 * record() hands them out as C pointers. A criterion not chosen is 0 or an empty text, becomes an
 * empty string and ends as a null pointer. KivSearchStore::store() and restore() are a pair and
 * must agree on the keys and on the sense of each yes/no flag.
 */
#include "KivSearchInfo.h"

#include <QStringList>

#include <utility>

#include "KivServiceDomains.h"
#include "KivSettings.h"

namespace {

std::string utf8(const QString& text) {
    return text.toStdString();
}

// A 0 must not go out as "0": it gives an empty string, which orNull() turns into null, while 7
// gives "7".
std::string decimal(int value) {
    return value != 0 ? std::to_string(value) : std::string();
}

const char* orNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

QString yesNo(bool value) {
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

// A stored tag; a text that is not a 32-bit number reads as 0.
int storedTag(const KivSettings& settings, const QString& key) {
    bool ok = false;
    const int value = settings.get(key).toInt(&ok);
    return ok ? value : 0;
}

void makeDetails(KivSearchRequest& r, const KivSearchInfo& info, bool regionListed) {
    r.nickname = utf8(trimSpacesAndTabs(info.nick));
    r.firstname = utf8(trimSpacesAndTabs(info.name));
    r.lastname = utf8(trimSpacesAndTabs(info.surname));
    r.sex = decimal(info.gender);
    r.country_id = decimal(info.country);
    // A region number left over for a country without a region list is not sent.
    if (regionListed) r.city_id = decimal(info.region);
    if (info.searchZodiac) {
        r.zodiac = decimal(info.zodiac);
    } else {
        // A day counts only together with a month, while a month may stand alone: day 5 with month
        // 0 sends neither, day 0 with month 3 sends just the month.
        if (info.birthday != 0 && info.birthmonth != 0) r.birthday_day = decimal(info.birthday);
        r.birthday_month = decimal(info.birthmonth);
    }
    // One end alone is ignored, and reversed ends are swapped: 35 and 20 go out as "20" and "35".
    // setInfo() leaves at most two digits, which fit int8_t; std::to_string() promotes the value
    // to int and so writes digits, not a character.
    if (!info.ageFrom.isEmpty() && !info.ageTo.isEmpty()) {
        int8_t from = int8_t(info.ageFrom.toInt());
        int8_t to = int8_t(info.ageTo.toInt());
        if (from > to) std::swap(from, to);
        r.date1 = std::to_string(from);
        r.date2 = std::to_string(to);
    }
    if (info.onlineOnly) r.online = std::string(1, '1');
}

}  // namespace

QString trimSpacesAndTabs(const QString& text) {
    // The part kept is [begin, end): for " \tab " begin stops at 2 and end at 4, giving "ab". In a
    // text of blanks only, the two meet and the result is empty. Line breaks are not blanks here.
    qsizetype begin = 0, end = text.size();
    auto blank = [&](qsizetype i) { return text[i] == u' ' || text[i] == u'\t'; };
    while (begin < end && blank(begin)) ++begin;
    while (end > begin && blank(end - 1)) --end;
    return text.mid(begin, end - begin);
}

QString pureInteger(const QString& text, int maxLen) {
    QString digits;
    // The filter runs before the cut, so other characters do not use up maxLen. QChar::isDigit()
    // would also accept digits of other scripts.
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') digits.append(c);
    return digits.left(maxLen);
}

QString cutString(const QString& text, int maxLen) {
    return text.left(maxLen);
}

KivSearchRequest KivSearchRequest::make(const KivSearchInfo& info, bool regionListed,
                                        const KivServiceDomains& domains) {
    KivSearchRequest r;
    if (!info.searchByEmail) {
        makeDetails(r, info, regionListed);
        return r;
    }
    const QString email = trimSpacesAndTabs(info.email).toLower();
    if (email.isEmpty()) {
        r.error_ = Error::emptyEmail;
        return r;
    }
    const QStringList parts = email.split(u'@');
    // Exactly one @ is needed: "ann" splits into one part and "a@b@c" into three. The domain is
    // checked in lower case, as the whole address was lowered above.
    if (parts.size() != 2 || parts[0].isEmpty() || !domains.accepts(parts[1])) {
        r.error_ = Error::badEmail;
        return r;
    }
    // The core writes these two in the wire's single-byte encoding.
    r.user = utf8(parts[0]);
    r.domain = utf8(parts[1]);
    return r;
}

TDovSearch KivSearchRequest::record() const {
    // The braces zero the whole record first. The pointers set below refer to this request's own
    // strings, so the request must outlive the record and stay unchanged.
    TDovSearch s{};
    s.user = orNull(user);
    s.domain = orNull(domain);
    s.nickname = orNull(nickname);
    s.firstname = orNull(firstname);
    s.lastname = orNull(lastname);
    s.sex = orNull(sex);
    s.date1 = orNull(date1);
    s.date2 = orNull(date2);
    s.online = orNull(online);
    s.city_id = orNull(city_id);
    s.zodiac = orNull(zodiac);
    s.birthday_day = orNull(birthday_day);
    s.birthday_month = orNull(birthday_month);
    s.country_id = orNull(country_id);
    return s;
}

int searchErrorText(KivSearchRequest::Error error) {
    switch (error) {
        case KivSearchRequest::Error::emptyEmail:
            return 1039;
        case KivSearchRequest::Error::badEmail:
            return 1040;
        case KivSearchRequest::Error::none:
            break;
    }
    return 0;
}

namespace KivSearchStore {

void store(KivSettings& settings, const KivSearchInfo& info) {
    // With keep off, old values are overwritten with 0 or empty texts, so that earlier criteria do
    // not stay in the file. The online and photo flags are saved either way.
    const bool keep = info.storeResults;
    auto tag = [&](const QString& key, int value) {
        settings.set(key, QString::number(keep ? value : 0));
    };
    auto text = [&](const QString& key, const QString& value) {
        settings.set(key, keep ? value : QString());
    };
    settings.set(QStringLiteral("search/storeParams"), yesNo(keep));
    // The key has the opposite sense of searchByEmail: an e-mail search is stored as "N", and "Y"
    // is also written when nothing is kept.
    settings.set(QStringLiteral("search/extendedSearch"), yesNo(!keep || !info.searchByEmail));
    text(QStringLiteral("search/nick"), info.nick);
    text(QStringLiteral("search/name"), info.name);
    text(QStringLiteral("search/surname"), info.surname);
    tag(QStringLiteral("search/sex"), info.gender);
    tag(QStringLiteral("search/country"), info.country);
    tag(QStringLiteral("search/region"), info.region);
    tag(QStringLiteral("search/bday"), info.birthday);
    tag(QStringLiteral("search/bmonth"), info.birthmonth);
    tag(QStringLiteral("search/zodiac"), info.zodiac);
    settings.set(QStringLiteral("search/byBirthDay"), yesNo(!keep || !info.searchZodiac));
    text(QStringLiteral("search/ageFrom"), info.ageFrom);
    text(QStringLiteral("search/ageTo"), info.ageTo);
    settings.set(QStringLiteral("search/onlineOnly"), yesNo(info.onlineOnly));
    settings.set(QStringLiteral("search/showPhoto"), yesNo(info.showPhoto));
    settings.flush();
}

KivSearchInfo restore(const KivSettings& settings) {
    KivSearchInfo info;
    const QString keep = settings.get(QStringLiteral("search/storeParams"), QStringLiteral("N"));
    // A missing key reads as "N", which skips the block below and leaves those criteria at the
    // defaults of KivSearchInfo.
    info.storeResults = keep != QStringLiteral("N");
    if (info.storeResults) {
        info.searchByEmail = settings.get(QStringLiteral("search/extendedSearch"),
                                          QStringLiteral("Y")) != QStringLiteral("Y");
        info.nick = settings.get(QStringLiteral("search/nick"));
        info.name = settings.get(QStringLiteral("search/name"));
        info.surname = settings.get(QStringLiteral("search/surname"));
        info.gender = int8_t(storedTag(settings, QStringLiteral("search/sex")));
        info.country = storedTag(settings, QStringLiteral("search/country"));
        info.region = storedTag(settings, QStringLiteral("search/region"));
        info.birthday = int8_t(storedTag(settings, QStringLiteral("search/bday")));
        info.birthmonth = int8_t(storedTag(settings, QStringLiteral("search/bmonth")));
        info.zodiac = int8_t(storedTag(settings, QStringLiteral("search/zodiac")));
        // Inverted as in store(): a zodiac search was saved as "N" and gives true here.
        info.searchZodiac = settings.get(QStringLiteral("search/byBirthDay"),
                                         QStringLiteral("N")) == QStringLiteral("N");
        info.ageFrom = settings.get(QStringLiteral("search/ageFrom"));
        info.ageTo = settings.get(QStringLiteral("search/ageTo"));
    }
    info.onlineOnly = settings.get(QStringLiteral("search/onlineOnly"), QStringLiteral("Y")) ==
                      QStringLiteral("Y");
    info.showPhoto = settings.get(QStringLiteral("search/showPhoto"), QStringLiteral("Y")) ==
                     QStringLiteral("Y");
    // Keeps restoreSearchResults() from reading the file again over typed criteria until
    // windowWillClose() clears the flag.
    info.valid = true;
    return info;
}

}  // namespace KivSearchStore
