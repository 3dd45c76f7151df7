/*
 * Turns a library record into a message with its own copies of the strings, so the record can be
 * freed afterwards. The flags pick the kind: SMS is tested first, then rich text, and the rest is
 * plain text. The RTF is parsed only in rtf(), anew at each call.
 */
#include "KivHistoryMessage.h"

#include <QTextDocument>

#include "KivHistory.h"
#include "KivRtfReader.h"
#include "imhistory.h"

namespace {

QString fromUtf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

}  // namespace

std::optional<KivHistoryMessage> KivHistoryMessage::fromRecord(const TImMessage& record) {
    KivHistoryMessage message;
    const quint32 flags = quint32(record.flags);
    if (flags & KivHistory::kFlagSms) {
        if (!record.phone || !record.text) return std::nullopt;
        message.phone = fromUtf8(record.phone);
        message.text = fromUtf8(record.text);
    } else {
        message.email = fromUtf8(record.email);
        // A record flagged as rich text but without RTF falls back to its plain text, and is
        // refused only when that is missing too.
        if ((flags & KivHistory::kFlagRtf) && record.rtf) {
            message.rtfData = QByteArray(record.rtf);
            message.bgColor = KivHistory::unpackColor(record.background);
        } else {
            if (!record.text) return std::nullopt;
            message.text = fromUtf8(record.text);
        }
    }
    message.dateTime = QDateTime::fromSecsSinceEpoch(qint64(record.time));
    message.dir = int(record.dir);
    message.flags = flags;
    message.msgId = record.id;
    return message;
}

QTextDocumentFragment KivHistoryMessage::rtf() const {
    if (rtfData.isEmpty()) return {};
    QTextDocument document;
    // Only input that is not RTF at all gives an empty result; with any other status, what the
    // reader put in the document is kept.
    if (KivRtfReader().read(rtfData, &document) == KivRtfReadStatus::NotRtf) return {};
    return QTextDocumentFragment(&document);
}
