// Builds a QTextDocument from the text runs and paragraph breaks that the RTF
// reader finds, each run with the character attributes in force. Runs with
// the same attributes are joined before they reach the document, and the
// document never grows beyond a given number of characters.
#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;

struct KivRtfFont {
    QString family;
    int codePage = 0;  // 0: the document's code page
};

// The font and colour tables of one RTF document. An invalid colour marks an
// empty entry ("automatic": no colour).
struct KivRtfTables {
    QHash<int, KivRtfFont> fonts;
    QList<QColor> colours;
};

// Character attributes as RTF states them: table indices and half-points.
struct KivRtfCharState {
    int font = 0;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int foreground = 0;
    int background = 0;
    QString href;

    bool operator==(const KivRtfCharState&) const = default;
};

class KivRtfDocumentBuilder {
  public:
    KivRtfDocumentBuilder(QTextDocument* document, const KivRtfTables& tables, qsizetype maxLength);

    void appendText(QStringView text, const KivRtfCharState& state);
    void appendParagraph(const KivRtfCharState& state);
    // Moves the text still held back into the document; called once, last.
    void finish();

    // True once text had to be dropped because the document was full.
    bool full() const { return full_; }

  private:
    void flush();
    bool reserve(qsizetype& length);
    QTextCharFormat charFormat(const KivRtfCharState& state) const;

    const KivRtfTables& tables_;
    QTextCursor cursor_;
    qsizetype room_;
    bool full_ = false;
    QString pending_;
    KivRtfCharState pendingState_;
};
