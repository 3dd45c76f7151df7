// Keys of an account's data file (KivSettings::accountFile(account)) and
// their defaults. Addresses inside a key path go through keyComponent(), so
// an address from a server never reaches another contact's keys.
#pragma once

#include "KivSettings.h"

#include <QColor>
#include <QString>

namespace KivAccountKeys {

// The saved password: see KivPasswordStore. Empty means none.
inline const QString password = QStringLiteral("password");
inline const QString lastStatus = QStringLiteral("lastStatus");
inline const QString lastStatusTitle = QStringLiteral("lastStatusTitle");
inline const QString statusDescription = QStringLiteral("statusDescription");
inline const QString showTabsConfirmDialog =
    QStringLiteral("showTabsConfirmDialog");  // Y/N, default Y

// The message editor's formatting.
inline const QString editorBackground = QStringLiteral("messages/background");
inline const QString editorFontColor = QStringLiteral("messages/fontColor");
inline const QString editorFontName = QStringLiteral("messages/fontName");
inline const QString editorFontTraits = QStringLiteral("messages/fontTraits");
inline const QString editorFontWeight = QStringLiteral("messages/fontWeight");
inline const QString editorFontSize = QStringLiteral("messages/fontSize");
inline const QColor defaultEditorBackground = QColor(0xFF, 0xFF, 0xFF);
inline const QColor defaultEditorFontColor = QColor(0, 0, 0);
inline const QString defaultEditorFontName = QStringLiteral("Helvetica");
constexpr int defaultEditorFontTraits = 0;
constexpr int defaultEditorFontWeight = 5;
constexpr double defaultEditorFontSize = 12;

// Favourite smileys: the count, then smiles/smile00, smiles/smile01, ...
inline const QString smileCount = QStringLiteral("smiles/count");
inline QString smile(int index) {
    return QStringLiteral("smiles/smile%1").arg(index, 2, 10, QLatin1Char('0'));
}

// "N" shows the group collapsed; anything else, expanded.
inline QString groupExpanded(int group) {
    return QStringLiteral("groups/%1/expanded").arg(group);
}

// "Y": the contact's status changes raise notices.
inline QString contactNotify(const QString& address) {
    return QStringLiteral("contacts/%1/notify").arg(KivSettings::keyComponent(address));
}

// The contact's profile as last fetched: `field` is one of name, surname,
// nickname, location, birthday (a date), age, gender, zodiac, phones (joined
// with ","), saved (a date-time).
inline QString contactDetail(const QString& address, const QString& field) {
    return QStringLiteral("contacts/%1/details/%2").arg(KivSettings::keyComponent(address), field);
}

}  // namespace KivAccountKeys
