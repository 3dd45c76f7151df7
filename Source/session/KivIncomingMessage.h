// A received message as the contact list hands it to a contact: plain values
// made from the notification on the main thread.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>

struct KivIncomingMessage {
    QString email;  // empty for an SMS
    QString phone;  // the sender's number, SMS only
    QString nick;   // the sender's nick, authorization requests only
    QString text;
    QByteArray rtf;     // empty: plain text only
    QColor background;  // invalid: none
    quint32 flags = 0;
    QDateTime date;  // invalid: now (not a stored message)

    // SMS and SMS delivery reports come from a phone number.
    bool isSms() const { return (flags & (0x800u | 0x2000u)) != 0; }
};
