/*
 * Finds ages and anniversaries by adding whole years to the birth date and comparing dates, which
 * leaves month lengths and leap days to QDate.
 */
#include "KivBirthday.h"

#include <QDateTime>
#include <QStringList>

namespace KivBirthday {

int age(const QDate& birthday, const QDate& onDate) {
    if (!birthday.isValid() || !onDate.isValid() || onDate < birthday) return 0;
    int years = onDate.year() - birthday.year();
    // Born 2000-06-15 and asked on 2024-06-14, the difference 24 drops to 23 because the
    // anniversary is a day away.
    if (birthday.addYears(years) > onDate) --years;
    return years;
}

QDate nextAnniversary(const QDate& birthday, const QDate& from) {
    if (!birthday.isValid() || !from.isValid()) return {};
    int years = from.year() - birthday.year();
    QDate candidate = birthday.addYears(years);
    // Counted from the birthday again, not from the candidate: for 2000-02-29 asked on 2023-03-01
    // this gives 2024-02-29, where adding a year to 2023-02-28 would give the 28th.
    if (candidate < from) candidate = birthday.addYears(years + 1);
    return candidate;
}

int daysToNextAnniversary(const QDate& birthday, const QDate& from) {
    const QDate next = nextAnniversary(birthday, from);
    return next.isValid() ? static_cast<int>(from.daysTo(next)) : -1;
}

QDate parseBirthDate(const QString& text) {
    const QStringList parts = text.split(u'-');
    if (parts.size() != 3) return {};
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const QString& part = parts[i];
        // At most four digits each, so toInt() cannot overflow.
        if (part.isEmpty() || part.size() > 4) return {};
        for (QChar c : part)
            if (c < u'0' || c > u'9') return {};
        numbers[i] = part.toInt();
    }
    return QDate(numbers[0], numbers[1], numbers[2]);
}

QDate dateAt(qint64 secondsSinceEpoch, const QTimeZone& zone) {
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, zone).date();
}

}  // namespace KivBirthday
