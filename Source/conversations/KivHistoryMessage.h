// One stored message as the application sees it. A rich-text message keeps
// its RTF bytes and is parsed when its rich text is asked for, so that
// reading a long history costs only the file read.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QTextDocumentFragment>

#include <optional>

struct TImMessage;

class KivHistoryMessage {
  public:
    // The message a stored record gives, or nothing when the record lacks the
    // text its kind needs (an SMS without phone or text, a plain message
    // without text).
    static std::optional<KivHistoryMessage> fromRecord(const TImMessage& record);

    // Address stored with the message; null when none.
    QString email;
    // Plain text; null for a rich-text message.
    QString text;
    // Phone number of an SMS; null otherwise.
    QString phone;
    // The stored RTF of a rich-text message; empty otherwise.
    QByteArray rtfData;
    // Background colour of a rich-text message; invalid for none.
    QColor bgColor;
    quint32 flags = 0;
    // 0 received, 1 sent.
    int dir = 0;
    // Record number in the file, used to delete the message.
    unsigned int msgId = 0;
    QDateTime dateTime;

    bool hasRtf() const { return !rtfData.isEmpty(); }
    // The rich text built from the stored RTF (through the peer-safe reader);
    // empty for a plain message.
    QTextDocumentFragment rtf() const;
    const QColor& color() const { return bgColor; }
};
