// Reads RTF, as the service's other clients and this one write it, into a
// QTextDocument: text, paragraphs, font family and size, bold, italic,
// underline, strike-through, text and background colour, and links.
//
// Peer RTF is outside input: groups nested deeper than a limit are left out,
// the document never holds more than a limit of characters, and any input
// ends in a document (possibly empty) in time linear in its size.
#pragma once

#include <QByteArrayView>
#include <QString>

class QTextDocument;

struct KivRtfLimits {
    int maxGroupDepth = 64;
    // Characters (UTF-16 code units): ten times what one message may hold when sent.
    qsizetype maxTextLength = 100000;
};

enum class KivRtfReadStatus {
    Ok,
    NotRtf,   // the bytes do not start an RTF document; the target is untouched
    TooDeep,  // groups nested beyond the limit were left out
    TooLong,  // the text beyond the limit was left out
};

class KivRtfReader {
  public:
    explicit KivRtfReader(KivRtfLimits limits = {}) : limits_(limits) {}

    // Replaces the contents of document with the rich text of rtf.
    KivRtfReadStatus read(QByteArrayView rtf, QTextDocument* document) const;

    static QString statusText(KivRtfReadStatus status);

  private:
    KivRtfLimits limits_;
};
