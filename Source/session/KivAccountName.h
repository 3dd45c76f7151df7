// What the sign-in window accepts as an account: the allowed characters, the
// split of an address at "@" and the account made of a typed login and the
// chosen domain entry.
#pragma once

#include <QString>

#include <optional>

#include "KivServiceDomains.h"

namespace KivAccountName {

// Login and password, each lower-cased, hold only "@", digits, "_", "-", "."
// and latin letters.
bool loginIsValid(const QString& login, const QString& password);

struct Parts {
    QString name;    // before the first "@"
    QString domain;  // after it; only when the address has exactly one "@"
};
Parts split(const QString& email);

// A login with exactly one "@" is the account when its domain is accepted,
// refused (none) otherwise; any other login gets the chosen entry ("@domain")
// appended.
std::optional<QString> compose(const QString& login, const QString& chosenEntry,
                               const KivServiceDomains& domains);

}  // namespace KivAccountName
