// Writes a QTextDocument (or a fragment of one) as RTF that the service's
// other clients read: Windows-1251 text under a Cyrillic font table, a
// colour table, one group per run of equal attributes (font family and size,
// bold, italic, underline, strike-through, text and background colour),
// paragraphs, and links as HYPERLINK fields.
//
// Pictures are not written: by the time text becomes RTF its smiley pictures
// have been replaced by smiley tags. Links to anything but web, file-transfer
// and mail addresses are written as plain text.
#pragma once

#include <QByteArray>

class QTextDocument;
class QTextDocumentFragment;

class KivRtfWriter {
  public:
    static QByteArray write(const QTextDocument& document);
    static QByteArray write(const QTextDocumentFragment& fragment);
};
