/*
 * Folds text character by character, cuts queries into words and finds those words in a text.
 * queryWords() feeds both the index expression and highlights(), and isWordChar() sets the word
 * limits for both.
 */
#include "KivSearchText.h"

namespace {

// Returns exactly one unit for each unit, which keeps positions valid in the original. Halves of
// surrogate pairs pass unchanged, and a line break becomes a space that still parts words.
QChar foldChar(QChar c) {
    if (c.isSurrogate()) return c;
    if (c.category() == QChar::Other_Control) return QLatin1Char(' ');
    c = c.toLower();
    // A canonical decomposition starts with the base letter: "ё" is "е" and
    // a diaeresis, "é" is "e" and an acute accent.
    for (int depth = 0; depth < 4 && c.decompositionTag() == QChar::Canonical; ++depth) {
        // One round may leave an accented letter: "ǖ" gives "ü", and only the next round gives
        // "u".
        const QString parts = c.decomposition();
        if (parts.isEmpty() || parts[0].isSurrogate()) break;
        c = parts[0].toLower();
    }
    return c;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isSurrogate();
}

}  // namespace

QString KivSearchText::fold(const QString& text) {
    QString folded(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) folded[i] = foldChar(text[i]);
    return folded;
}

QStringList KivSearchText::queryWords(const QString& query) {
    const QString folded = fold(query);
    QStringList words;
    qsizetype start = -1;
    // Runs one step past the end so that a word closing the query is stored too. "Кот, кот дом"
    // gives "кот" and "дом".
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool word = i < folded.size() && isWordChar(folded[i]);
        if (word && start < 0) start = i;
        if (!word && start >= 0) {
            const QString w = folded.mid(start, i - start);
            if (!words.contains(w)) words.append(w);
            start = -1;
        }
    }
    return words;
}

// "При ми" becomes "при"* "ми"*, where FTS5 reads the space as AND.
QString KivSearchText::matchExpression(const QString& query) {
    QStringList terms;
    // Words hold only letters and digits, so quoting them needs no escapes.
    for (const QString& word : queryWords(query))
        terms.append(QLatin1Char('"') + word + QStringLiteral("\"*"));
    return terms.join(QLatin1Char(' '));
}

QList<QPair<int, int>> KivSearchText::highlights(const QString& text, const QStringList& words) {
    QList<QPair<int, int>> ranges;
    const QString folded = fold(text);
    for (qsizetype i = 0; i < folded.size(); ++i) {
        // Only the first character of a word can start a match.
        if (!isWordChar(folded[i]) || (i > 0 && isWordChar(folded[i - 1]))) continue;
        // The longest word wins: "ко" and "кот" on "котик" mark three characters.
        int best = 0;
        for (const QString& word : words)
            if (word.size() > best && QStringView(folded).mid(i).startsWith(word))
                best = int(word.size());
        if (best > 0) ranges.append({int(i), best});
    }
    return ranges;
}
