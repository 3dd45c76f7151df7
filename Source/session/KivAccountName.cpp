/*
 * Checks the typed characters and builds the account, where compose() takes the domain from
 * split() and lets the service's domain list decide on it.
 */
#include "KivAccountName.h"

#include <QStringList>

namespace KivAccountName {

namespace {

bool allowedText(const QString& text) {
    static const QString kAllowed = QStringLiteral("@1234567890_-.abcdefghijklmnopqrstuvwxyz");
    const QString lower = text.toLower();
    // An empty text passes, because the loop finds nothing to reject.
    for (QChar c : lower) {
        if (!kAllowed.contains(c)) return false;
    }
    return true;
}

}  // namespace

bool loginIsValid(const QString& login, const QString& password) {
    return allowedText(login) && allowedText(password);
}

Parts split(const QString& email) {
    // "a@b@c" makes three pieces, so the name is "a" and the domain stays empty.
    const QStringList pieces = email.split('@');
    Parts parts;
    parts.name = pieces.value(0);
    if (pieces.size() == 2) parts.domain = pieces.at(1);
    return parts;
}

std::optional<QString> compose(const QString& login, const QString& chosenEntry,
                               const KivServiceDomains& domains) {
    if (login.count('@') == 1) {
        if (!domains.accepts(split(login).domain)) return std::nullopt;
        return login;
    }
    return login + chosenEntry;
}

}  // namespace KivAccountName
