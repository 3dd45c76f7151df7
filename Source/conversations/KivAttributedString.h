// Small pieces of rich text for rows and notices: a link, coloured text, text
// with the occurrences of a search text in bold, struck-through text.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextDocumentFragment>
#include <QUrl>

class KivAttributedString {
  public:
    // The text as one link to the URL (its full address as a string).
    static QTextDocumentFragment hyperlinkFromString(const QString& text, const QUrl& url);
    // The text in the foreground and on the background given (an invalid
    // colour leaves that attribute out).
    static QTextDocumentFragment coloredString(const QString& text, const QColor& foreground,
                                               const QColor& background);
    // The text in `font`, with every occurrence of `substring` (found left to
    // right without regard to case, each after the previous one) in bold.
    static QTextDocumentFragment stringWithBoldHighlight(const QString& text,
                                                         const QString& substring,
                                                         const QFont& font);
    static QTextDocumentFragment strikedString(const QString& text);
};
