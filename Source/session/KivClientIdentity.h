// How the client names itself to the server at login.
#pragma once

#include <QString>

struct KivClientIdentity {
    QString version = QStringLiteral("1.0");
    QString build = QStringLiteral("091221");
    QString language = QStringLiteral("ru");
    // The capability bits announced at login and with every status change.
    unsigned int features = 0x17;

    // The client identification text and the one-line description; both empty
    // when the user chose not to tell the server which client this is.
    QString userAgent(bool sendInfo) const;
    QString description(bool sendInfo) const;
};
