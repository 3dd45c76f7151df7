// Text as the search index sees it: folded to lower case without diacritics
// (Cyrillic and Latin alike, "Ё" as "е", "É" as "e"), one character for one,
// so that positions in the folded text are positions in the original; and a
// typed query as word prefixes.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class KivSearchText {
  public:
    // Lower case, diacritics and control characters removed; the same length.
    static QString fold(const QString& text);
    // The folded words of a typed query, in order, without repeats.
    static QStringList queryWords(const QString& query);
    // The index query for those words: every word as a prefix, all required.
    // Empty when the query holds no word.
    static QString matchExpression(const QString& query);
    // Where the words of `text` start with a query word: start and length of
    // each matched prefix, in order.
    static QList<QPair<int, int>> highlights(const QString& text, const QStringList& words);
};
