// The search form's criteria, the request they make, and how they are kept in
// the account's data file.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

#include "improto.h"

struct KivServiceDomains;
class KivSettings;

struct KivSearchInfo {
    bool valid = false;
    bool onlineOnly = false;
    bool showPhoto = false;
    bool storeResults = false;
    bool searchByEmail = false;
    bool searchZodiac = false;
    QString email, nick, name, surname;
    int8_t gender = 0;
    int country = 0;
    int region = 0;
    int8_t birthday = 0;
    int8_t birthmonth = 0;
    int8_t zodiac = 0;
    QString ageFrom, ageTo;  // texts of digits; empty when not set

    bool operator==(const KivSearchInfo&) const = default;
};

// A search record that owns its texts; `record()` stays valid while it lives.
class KivSearchRequest {
  public:
    enum class Error { none, emptyEmail, badEmail };

    // The request for `info`. `regionListed` tells whether the chosen country
    // has a region list (a region is sent only then). For an e-mail search
    // the address must be user@domain with one of `domains`.
    static KivSearchRequest make(const KivSearchInfo& info, bool regionListed,
                                 const KivServiceDomains& domains);

    Error error() const { return error_; }
    // The core's record: an empty text is a field that is not sent.
    TDovSearch record() const;

    std::string user, domain, nickname, firstname, lastname, sex, date1, date2, online, city_id,
        zodiac, birthday_day, birthday_month, country_id;

  private:
    Error error_ = Error::none;
};

// The language string of the alert for a refused request; 0 for none.
int searchErrorText(KivSearchRequest::Error error);

namespace KivSearchStore {
// Writes `info` to the data file and flushes it.
void store(KivSettings& settings, const KivSearchInfo& info);
// The criteria as the file keeps them; the e-mail is always empty.
KivSearchInfo restore(const KivSettings& settings);
}  // namespace KivSearchStore

// Keeps only the ASCII digits of an age field, at most two of them.
QString pureInteger(const QString& text, int maxLen);
QString cutString(const QString& text, int maxLen);
// Spaces and tabs removed at both ends.
QString trimSpacesAndTabs(const QString& text);
