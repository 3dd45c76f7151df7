/*
 * Cleans what is put into a contact record and turns the stored values into text for display.
 * E-mail and birth date texts are parsed before anything is stored, so one that does not fit
 * leaves the old values in place. Names fall back on each other and finally on the e-mail. Status
 * codes, dates and user agents are handed to their own helpers, and the language lookup comes with
 * each call, so the record holds none itself.
 */
#include "KivContactData.h"

#include "KivBirthday.h"
#include "KivClientProgram.h"
#include "KivContactStatus.h"
#include "string_numbers.h"

namespace {

// Tests one UTF-16 unit at a time, so a character stored as a surrogate pair, such as an emoji, is
// dropped whole: neither half is in the allowed set.
bool allowedInName(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    // The Russian alphabet: А..я is one block, Ё and ё sit apart.
    if ((u >= u'А' && u <= u'я') || u == u'Ё' || u == u'ё') return true;
    return QStringView(u".*@!_- ()+?").contains(c);
}

QString trimSpacesAndTabs(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

}  // namespace

void KivContactData::setEmail(const QString& email) {
    if (email.isEmpty()) {
        strUser_.clear();
        strDomain_.clear();
        return;
    }
    const QStringList parts = email.split(u'@');
    // "anna" gives one part and "a@b@c" three, so both keep the old address. "anna@" gives two and
    // is stored with an empty domain, after which email() returns an empty text.
    if (parts.size() != 2) return;
    strUser_ = parts[0];
    strDomain_ = parts[1];
}

QString KivContactData::email() const {
    if (strUser_.isEmpty() || strDomain_.isEmpty()) return QString();
    return strUser_ + u'@' + strDomain_;
}

QString KivContactData::domainName() const {
    const QStringList labels = strDomain_.split(u'.');
    // "a.b.c" gives "a". A domain without a dot is a single label and gives an empty text, as does
    // an empty domain.
    return labels.size() >= 2 ? labels.first() : QString();
}

QString KivContactData::alias() const {
    if (!strAlias_.isEmpty()) return strAlias_;
    if (!strNick_.isEmpty()) return strNick_;
    return email();
}

QString KivContactData::nick() const {
    if (!strNick_.isEmpty()) return strNick_;
    if (!strAlias_.isEmpty()) return strAlias_;
    return email();
}

QString KivContactData::validateName(const QString& name) {
    QString kept;
    kept.reserve(name.size());
    for (QChar c : name)
        if (allowedInName(c)) kept += c;
    // Trimming comes last because dropping a character can bare a space at the end: "#  Anna"
    // first becomes "  Anna", then "Anna".
    return trimSpacesAndTabs(kept);
}

void KivContactData::setStatus(int status, const QString& title) {
    iStatus_ = status == 0 ? KivContactStatus::kOffline : status;
    statusTitle_ = title;
}

void KivContactData::setStatus(uint32_t wireStatus, const QString& uri, const QString& title) {
    setStatus(KivContactStatus::fromWire(wireStatus, uri), title);
}

bool KivContactData::isUserStatus(int status) {
    return KivContactStatus::isUserStatus(status);
}

QString KivContactData::statusTitle(int status, const KivTextLookup& text) const {
    switch (status) {
        // Zero is accepted as offline here too, since the status is an argument and need not have
        // passed through setStatus.
        case 0:
        case KivContactStatus::kOffline:
            return text(lng::kStatusOffline);
        case KivContactStatus::kOnline:
            return text(lng::kStatusOnline);
        case KivContactStatus::kAway:
            return text(lng::kStatusAway);
        case KivContactStatus::kInvisible:
            return text(lng::kStatusInvisible);
        case KivContactStatus::kDoNotDisturb:
            return text(lng::kStatusDoNotDisturb);
        case KivContactStatus::kFreeForChat:
            return text(lng::kStatusFreeForChat);
        case KivContactStatus::kConnecting:
            return text(lng::kStatusConnecting);
        case KivContactStatus::kNotAuthorized:
            return text(lng::kStatusNotAuthorized);
        case KivContactStatus::kTemporary:
            return text(lng::kStatusTemporary);
        case KivContactStatus::kPhone:
            // Takes the first number of the user's own list; the profile's numbers are not
            // consulted.
            return customPhones_.isEmpty() ? QString() : u'+' + customPhones_.first();
        default:
            break;
    }
    return statusTitle_.isEmpty() ? text(lng::kStatusUserDefined) : statusTitle_;
}

QString KivContactData::statusDescription() const {
    if (statusDescription_.isEmpty() || statusDescription_ == u" ") return QString();
    return statusDescription_;
}

QString KivContactData::statusImage(int status) {
    return KivContactStatus::imageName(status);
}

QString KivContactData::statusImageAligned(int status) {
    return KivContactStatus::imageNameAligned(status);
}

// A plus sign fails the test, so addPhone takes bare digits; statusTitle puts the plus in front
// for display.
bool KivContactData::phoneValid(const QString& phone) {
    for (QChar c : phone)
        if (c < u'0' || c > u'9') return false;
    return true;
}

void KivContactData::setPhones(const QStringList& phones, bool custom) {
    (custom ? customPhones_ : anketaPhones_) = phones;
}

void KivContactData::addPhones(const QString& phones, bool custom) {
    // A shorter text leaves the list as it is, so an empty text does not clear it; setPhones with
    // an empty list does.
    if (phones.size() < 2) return;
    setPhones(phones.split(u','), custom);
}

bool KivContactData::addPhone(const QString& phone, bool custom) {
    QStringList& list = custom ? customPhones_ : anketaPhones_;
    if (list.size() >= kMaxPhonesPerList || !phoneValid(phone)) return false;
    list.append(phone);
    return true;
}

bool KivContactData::changePhone(const QString& oldPhone, const QString& newPhone) {
    if (oldPhone.isEmpty()) return false;
    for (QStringList* list : {&customPhones_, &anketaPhones_}) {
        // The search ends at the first hit. If both lists hold the number, the profile's copy
        // stays unchanged.
        const qsizetype at = list->indexOf(oldPhone);
        if (at >= 0) {
            (*list)[at] = newPhone;
            return true;
        }
    }
    return false;
}

QByteArray KivContactData::phonesCStringFromArray(const QStringList& phones) {
    QByteArray joined;
    for (const QString& phone : phones) {
        const QByteArray bytes = phone.toUtf8();
        const qsizetype needed = joined.size() + (joined.isEmpty() ? 0 : 1) + bytes.size();
        // Three numbers of 12 digits need 12 + 1 + 12 + 1 + 12 = 38 bytes and fit in 39. With 13
        // digits the third would make 41, so two are kept. Stopping here, not skipping, keeps the
        // result a leading part of the list.
        if (needed > kPhonesTextLimit) break;
        if (!joined.isEmpty()) joined += ',';
        joined += bytes;
    }
    return joined;
}

QString KivContactData::sexString(int8_t sex, const KivTextLookup& text) {
    if (sex == 1) return text(lng::kSexMale);
    if (sex == 2) return text(lng::kSexFemale);
    return QString();
}

QString KivContactData::ageString() const {
    return iAge_ < 1 ? QString() : QString::number(iAge_);
}

void KivContactData::setAgeWithBirthDate(const QString& birthDate, qint64 refferenceTime,
                                         const QTimeZone& zone) {
    const QDate birthday = KivBirthday::parseBirthDate(birthDate);
    // Checked before either field is written, so the birthday and the age change together or not
    // at all. The age is a snapshot for the reference day and does not grow by itself.
    if (!birthday.isValid()) return;
    dateBirthday_ = birthday;
    iAge_ = KivBirthday::age(birthday, KivBirthday::dateAt(refferenceTime, zone));
}

QString KivContactData::birthdayString(const KivTextLookup& text) const {
    if (!dateBirthday_.isValid()) return QString();
    return QStringLiteral("%1 %2 %3")
        .arg(QString::number(dateBirthday_.day()), text(lng::monthName(dateBirthday_.month())),
             QString::number(dateBirthday_.year()));
}

QString KivContactData::zodiacString(const KivTextLookup& text) const {
    // Keeps values outside the twelve signs, including the initial 0, away from the name lookup.
    if (chZodiac_ < 1 || chZodiac_ > 12) return QString();
    return text(lng::zodiacName(chZodiac_));
}

QString KivContactData::userAgentName() const {
    return KivClientProgram::name(strUserAgent_);
}

QString KivContactData::userAgentString(const KivTextLookup& text) const {
    return KivClientProgram::displayText(strUserAgent_, text);
}

QString KivContactData::clientImage(const QString& clientName) {
    return KivClientProgram::imageName(clientName);
}
