/*
 * Fills text values into a format string with printf-style placeholders, such as "%@" or "%2$d",
 * or bare numbered ones, such as "%1". The scan runs once from left to right and tries the printf
 * form first at each "%". Values are already text, so the conversion letter only ends the
 * placeholder, and a "%" inside a value is not expanded again.
 */
#include "KivTextFormat.h"

namespace KivTextFormat {
namespace {

constexpr qsizetype kMaxWidth = 64;  // padding beyond this is ignored

bool isConversion(QChar c) {
    return QStringLiteral("@sdiuxXfc").contains(c);
}

bool isLengthModifier(QChar c) {
    return c == u'l' || c == u'h' || c == u'q' || c == u'z' || c == u'L';
}

// Reads decimal digits at `pos`; returns -1 when there are none.
int readNumber(const QString& text, qsizetype& pos) {
    int number = -1;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // number.
    while (pos < text.size() && text[pos].isDigit() && text[pos] < u'\x80') {
        int digit = text[pos].unicode() - u'0';
        // The cap keeps the next multiplication by ten within int.
        number = number < 0 ? digit : std::min(number * 10 + digit, 1000000);
        ++pos;
    }
    return number;
}

QString valueAt(const QStringList& values, int index) {
    // A placeholder without a value becomes empty text.
    return index >= 0 && index < values.size() ? values[index] : QString();
}

QString padded(const QString& value, int width, bool zeroPad) {
    if (width <= value.size() || width > kMaxWidth) return value;
    return QString(width - value.size(), zeroPad ? u'0' : u' ') + value;
}

// One printf-style placeholder starting after "%" at `pos`. On success the
// value is appended, `pos` moves past the placeholder and true is returned.
bool fillPrintfPlaceholder(const QString& format, qsizetype& pos, const QStringList& values,
                           int& nextValue, QString& out) {
    // Works on a copy, so that after a failure fill can read the same characters again as a bare
    // number.
    qsizetype p = pos;
    int position = -1;
    qsizetype numberStart = p;
    int number = readNumber(format, p);
    if (number >= 0 && p < format.size() && format[p] == u'$') {
        position = number;
        ++p;
    } else {
        // Digits without "$" are flags and width: "%05d" is read again from the 0, giving zero
        // padding and width 5.
        p = numberStart;
    }
    bool zeroPad = false;
    while (p < format.size() && QStringLiteral("-+#0").contains(format[p])) {
        zeroPad = zeroPad || format[p] == u'0';
        ++p;
    }
    int width = std::max(readNumber(format, p), 0);
    if (p < format.size() && format[p] == u'.') {
        ++p;
        // The precision is skipped and has no effect.
        readNumber(format, p);
    }
    while (p < format.size() && isLengthModifier(format[p])) ++p;
    if (p >= format.size() || !isConversion(format[p])) return false;
    // Numbered placeholders leave nextValue alone, so they do not shift the unnumbered ones.
    QString value = position > 0 ? valueAt(values, position - 1) : valueAt(values, nextValue++);
    out += padded(value, width, zeroPad);
    pos = p + 1;
    return true;
}

}  // namespace

QString fill(const QString& format, const QStringList& values) {
    QString out;
    out.reserve(format.size());
    int nextValue = 0;
    qsizetype pos = 0;
    while (pos < format.size()) {
        QChar c = format[pos++];
        if (c != u'%' || pos >= format.size()) {
            out += c;
            continue;
        }
        if (format[pos] == u'%') {
            out += u'%';
            ++pos;
            continue;
        }
        if (fillPrintfPlaceholder(format, pos, values, nextValue, out)) continue;
        qsizetype p = pos;
        int number = readNumber(format, p);
        // All digits are taken together: "%12" means the twelfth value, not the first followed by
        // "2".
        if (number >= 1 && number <= 99) {
            out += valueAt(values, number - 1);
            pos = p;
            continue;
        }
        out += u'%';  // not a placeholder: kept as it stands
    }
    return out;
}

}  // namespace KivTextFormat
