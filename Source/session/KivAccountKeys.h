// Key paths of an account's data file that hold a contact's address. The
// address goes through KivSettings::keyComponent(), so that one that came
// from a server (with "/" in it, say) never reaches another contact's keys; a
// valid address stays as it is.
#pragma once

#include "KivSettings.h"

#include <QString>

namespace KivAccountKeys {

// "Y": the contact's status changes raise notices.
inline QString contactNotify(const QString& address) {
    return QStringLiteral("contacts/%1/notify").arg(KivSettings::keyComponent(address));
}

// The contact's profile as last fetched: `field` is one of name, surname,
// nickname, location, birthday (KivSettings::setDate), age, gender, zodiac,
// phones (joined with ","), saved (KivSettings::setDateTime).
inline QString contactDetail(const QString& address, const QString& field) {
    return QStringLiteral("contacts/%1/details/%2").arg(KivSettings::keyComponent(address), field);
}

}  // namespace KivAccountKeys
