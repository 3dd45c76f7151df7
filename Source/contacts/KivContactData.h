// One person's record: a contact of the list, a directory search result, a
// profile, or the signed-in account itself. A plain value: copying it makes
// an independent record, so it can be built on any thread and handed over.
// Text getters that need the language table take a lookup for it.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <cstdint>

#include "KivTextLookup.h"

class KivContactViewController;

class KivContactData {
  public:
    // Visibility bits.
    static constexpr int kIgnored = 1;
    static constexpr int kOnInvisibleList = 2;
    static constexpr int kOnVisibleList = 4;

    static constexpr int kMaxPhonesPerList = 3;
    // The comma-joined phone text handed to the core holds at most this many bytes.
    static constexpr int kPhonesTextLimit = 39;

    KivContactData() = default;

    // Identity and names.
    // Splits at "@"; only a text with exactly one "@" sets user and domain,
    // an empty text clears both, any other text changes nothing.
    void setEmail(const QString& email);
    // "user@domain", or empty when either part is missing.
    QString email() const;
    const QString& user() const { return strUser_; }
    const QString& domain() const { return strDomain_; }
    void setUser(const QString& user) { strUser_ = user; }
    void setDomain(const QString& domain) { strDomain_ = domain; }
    // The domain's first label when the domain has at least two labels.
    QString domainName() const;
    // The name shown in the list: the alias, else the nick, else the e-mail.
    QString alias() const;
    // The nick, else the alias, else the e-mail.
    QString nick() const;
    void setAlias(const QString& alias) { strAlias_ = alias; }
    void setNick(const QString& nick) { strNick_ = nick; }
    const QString& name() const { return strName_; }
    const QString& surname() const { return strSurname_; }
    const QString& location() const { return strLocation_; }
    void setName(const QString& name) { strName_ = name; }
    void setSurname(const QString& surname) { strSurname_ = surname; }
    void setLocation(const QString& location) { strLocation_ = location; }
    // A cleaned copy for use as a contact name: only Russian and Latin
    // letters, digits and ".*@!_- ()+?" stay; spaces and tabs trimmed.
    static QString validateName(const QString& name);

    // Status.
    // Application status; 0 is stored as offline (9).
    void setStatus(int status, const QString& title);
    // Wire status word and status URI (empty when none) converted first.
    void setStatus(uint32_t wireStatus, const QString& uri, const QString& title);
    int status() const { return iStatus_; }
    static bool isUserStatus(int status);
    // The text shown for `status`: the language's status names, "+phone" for
    // a phone contact, the stored title (or a generic name) for the rest.
    QString statusTitle(int status, const KivTextLookup& text) const;
    QString statusTitle(const KivTextLookup& text) const { return statusTitle(iStatus_, text); }
    // The title as received or chosen.
    const QString& storedStatusTitle() const { return statusTitle_; }
    void setStatusTitle(const QString& title) { statusTitle_ = title; }
    // Empty when absent, empty or a single space.
    QString statusDescription() const;
    void setStatusDescription(const QString& description) { statusDescription_ = description; }
    static QString statusImage(int status);
    static QString statusImageAligned(int status);

    void setVisibility(int visibility) { iVisible_ = visibility; }
    int visibility() const { return iVisible_; }
    bool isIgnored() const { return (iVisible_ & kIgnored) != 0; }

    // Phones: `custom` picks the numbers the user added, else the profile's.
    static bool phoneValid(const QString& phone);
    void setPhones(const QStringList& phones, bool custom);
    // A text of at least 2 characters split at "," replaces the chosen list.
    void addPhones(const QString& phones, bool custom);
    // False when the list already holds 3 numbers or the number is not digits.
    bool addPhone(const QString& phone, bool custom);
    // Replaces the first equal number, custom list first; false when none is.
    bool changePhone(const QString& oldPhone, const QString& newPhone);
    const QStringList& phones(bool custom) const { return custom ? customPhones_ : anketaPhones_; }
    QStringList phonesAll() const { return anketaPhones_ + customPhones_; }
    // The numbers joined with "," in at most 39 bytes of UTF-8; a number that
    // would not fit whole is left out with all after it. Empty for no numbers.
    QByteArray phonesCString(bool custom) const { return phonesCStringFromArray(phones(custom)); }
    static QByteArray phonesCStringFromArray(const QStringList& phones);

    // Profile facts.
    void setSex(int8_t sex) { chSex_ = sex; }
    int8_t sex() const { return chSex_; }
    QString sexString(const KivTextLookup& text) const { return sexString(chSex_, text); }
    static QString sexString(int8_t sex, const KivTextLookup& text);
    void setAge(int age) { iAge_ = age; }
    int age() const { return iAge_; }
    // Empty below 1.
    QString ageString() const;
    // A "year-month-day" text becomes the birthday, and the age the completed
    // years on the day (in `zone`) of the reference time, seconds since 1970
    // UTC. A text that is not a real date changes nothing.
    void setAgeWithBirthDate(const QString& birthDate, qint64 refferenceTime,
                             const QTimeZone& zone = QTimeZone::systemTimeZone());
    void setBirthday(const QDate& birthday) { dateBirthday_ = birthday; }
    const QDate& birthDate() const { return dateBirthday_; }
    // "day month-name year"; empty without a birthday.
    QString birthdayString(const KivTextLookup& text) const;
    void setZodiac(int8_t zodiac) { chZodiac_ = zodiac; }
    int8_t zodiac() const { return chZodiac_; }
    // The sign's name for 1..12, else empty.
    QString zodiacString(const KivTextLookup& text) const;

    // Client program.
    void setUserAgent(const QString& userAgent) { strUserAgent_ = userAgent; }
    const QString& userAgent() const { return strUserAgent_; }
    QString userAgentName() const;
    QString userAgentString(const KivTextLookup& text) const;
    static QString clientImage(const QString& clientName);

    // Pictures; a null image when none is stored (the view shows its own
    // placeholder then).
    void setAvatarSmall(const QImage& image) { imageAvatarSmall_ = image; }
    void setAvatarBig(const QImage& image) { imageAvatarBig_ = image; }
    const QImage& avatarSmall() const { return imageAvatarSmall_; }
    const QImage& avatarBig() const { return imageAvatarBig_; }
    bool hasAvatarSmall() const { return !imageAvatarSmall_.isNull(); }
    bool hasAvatarBig() const { return !imageAvatarBig_.isNull(); }

    // Back to a new, empty record.
    void reset() { *this = KivContactData(); }

    // The list's view controller of this contact, or none.
    void setParent(KivContactViewController* parent) { parent_ = parent; }
    KivContactViewController* parent() const { return parent_; }

  private:
    QImage imageAvatarSmall_;
    QImage imageAvatarBig_;
    int iStatus_ = -1;
    QString statusDescription_;
    QString statusTitle_;
    QString strUser_;
    QString strDomain_;
    QString strAlias_;
    QString strNick_;
    QString strName_;
    QString strSurname_;
    QString strLocation_;
    QString strUserAgent_;
    QDate dateBirthday_;
    QStringList anketaPhones_;
    QStringList customPhones_;
    int8_t chSex_ = 0;
    int8_t chZodiac_ = 0;
    int iAge_ = 0;
    int iVisible_ = 0;
    KivContactViewController* parent_ = nullptr;
};
