/*
 * Fills each "%@" in a format with the next value, in one pass, so markers inside values stay as
 * they are.
 */
#include "KivTextLookup.h"

QString kivFillFormat(const QString& format, const QStringList& values) {
    QString result;
    result.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'@') {
            if (next < values.size()) result += values[next];
            // Counts on past the last value: surplus markers vanish.
            ++next;
            ++i;
        } else {
            result += format[i];
        }
    }
    return result;
}
