/*
 * Copies the format character by character and replaces each known two-character percent code with
 * a field of the local date, so "%d.%m.%y" gives "05.03.24" for 5 March 2024.
 */
#include "KivCalendarFormat.h"

namespace {

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString kivFormatCalendarDate(const QString& format, const QDateTime& date) {
    const QDateTime local = date.toLocalTime();
    QString out;
    out.reserve(format.size() + 8);
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A percent sign at the very end has no letter after it and is copied, which also keeps
        // the lookup below inside the string.
        if (format[i] != u'%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        // The increment consumes the letter, so the second sign of "%%d" is not read as the start
        // of a new code and the result is "%d".
        switch (format[++i].unicode()) {
            case u'd':
                out += twoDigits(local.date().day());
                break;
            case u'm':
                out += twoDigits(local.date().month());
                break;
            case u'y':
                out += twoDigits(local.date().year() % 100);
                break;
            case u'Y':
                out += QString::number(local.date().year());
                break;
            case u'H':
                out += twoDigits(local.time().hour());
                break;
            case u'M':
                out += twoDigits(local.time().minute());
                break;
            case u'S':
                out += twoDigits(local.time().second());
                break;
            case u'%':
                out += u'%';
                break;
            default:
                out += u'%';
                out += format[i];
                break;
        }
    }
    return out;
}
