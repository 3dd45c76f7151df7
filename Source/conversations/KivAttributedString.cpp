/*
 * Each function writes its text into a throwaway QTextDocument and returns a fragment of it, which
 * holds its own copy of the content and so outlives the document. Three of them differ only in the
 * format they hand to withFormat; the bold highlight changes formats after inserting the text.
 */
#include "KivAttributedString.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

QTextDocumentFragment withFormat(const QString& text, const QTextCharFormat& format) {
    QTextDocument document;
    QTextCursor(&document).insertText(text, format);
    return QTextDocumentFragment(&document);
}

}  // namespace

QTextDocumentFragment KivAttributedString::hyperlinkFromString(const QString& text,
                                                               const QUrl& url) {
    QTextCharFormat link;
    link.setAnchor(true);
    // FullyEncoded keeps the address in percent-encoded form, a space as %20, instead of the more
    // readable form toString gives by default.
    link.setAnchorHref(url.toString(QUrl::FullyEncoded));
    return withFormat(text, link);
}

QTextDocumentFragment KivAttributedString::coloredString(const QString& text,
                                                         const QColor& foreground,
                                                         const QColor& background) {
    QTextCharFormat format;
    if (foreground.isValid()) format.setForeground(foreground);
    if (background.isValid()) format.setBackground(background);
    return withFormat(text, format);
}

QTextDocumentFragment KivAttributedString::stringWithBoldHighlight(const QString& text,
                                                                   const QString& substring,
                                                                   const QFont& font) {
    QTextCharFormat plain;
    plain.setFont(font);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(text, plain);
    const QString haystack = text.toLower();
    const QString needle = substring.toLower();
    // An empty needle matches at every position without moving `from` on, so the loop would never
    // end.
    if (needle.isEmpty()) return QTextDocumentFragment(&document);
    // The search goes on behind each match, so matches cannot overlap: for "aaa" and "aa", the
    // match at 0 moves `from` to 2, and the one character left ends the loop.
    for (qsizetype from = 0; haystack.size() - from >= needle.size();) {
        const qsizetype at = haystack.indexOf(needle, from);
        if (at < 0) break;
        cursor.setPosition(int(at));
        cursor.setPosition(int(at + needle.size()), QTextCursor::KeepAnchor);
        cursor.setCharFormat(bold);
        from = at + needle.size();
    }
    return QTextDocumentFragment(&document);
}

QTextDocumentFragment KivAttributedString::strikedString(const QString& text) {
    QTextCharFormat struck;
    struck.setFontStrikeOut(true);
    return withFormat(text, struck);
}
