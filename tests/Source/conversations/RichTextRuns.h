// Test helpers: a document described as its runs of equal attributes, so that
// two documents can be compared and a failure shows which run differs.
#pragma once

#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>

#include <optional>
#include <ostream>
#include <vector>

struct RichRun {
    QString text{};
    QString family{};
    double pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QColor foreground{};  // invalid: none
    QColor background{};  // invalid: none
    QString href{};

    bool operator==(const RichRun&) const = default;
};

std::ostream& operator<<(std::ostream& os, const RichRun& run);

// The text of document with "\n" between paragraphs and every other character
// (line separators, no-break spaces) as it is.
QString documentText(const QTextDocument& document);

// The runs of document; a paragraph break is the text "\n" of a run of its own.
std::vector<RichRun> documentRuns(const QTextDocument& document);

// The attributes of the character at position (UTF-16 index into the plain text).
RichRun attributesAt(const QTextDocument& document, int position);

// One run to build a document from.
struct TextRun {
    QString text{};
    QTextCharFormat format;
};

// Fills document with runs; "\n" in a text starts a new paragraph.
void buildDocument(QTextDocument& document, const std::vector<TextRun>& runs);

QTextCharFormat linkFormat(const QString& href);
