// Calendar arithmetic on birthdays kept as dates (never as instants, so that
// no time zone moves them by a day). The anniversary of 29 February in a
// common year is 28 February, as QDate::addYears gives.
#pragma once

#include <QDate>
#include <QTimeZone>

namespace KivBirthday {

// Completed years between `birthday` and `onDate`; 0 when `onDate` is before
// the birthday or either date is invalid.
int age(const QDate& birthday, const QDate& onDate);

// The first anniversary of `birthday` on or after `from`.
QDate nextAnniversary(const QDate& birthday, const QDate& from);

// Days from `from` to the next anniversary (0 on the day itself); -1 without
// a valid birthday.
int daysToNextAnniversary(const QDate& birthday, const QDate& from);

// A "year-month-day" text as a date; invalid unless the text has exactly
// three "-"-separated decimal parts naming a real day.
QDate parseBirthDate(const QString& text);

// The calendar day in `zone` of an instant given in seconds since 1970 UTC.
QDate dateAt(qint64 secondsSinceEpoch, const QTimeZone& zone = QTimeZone::systemTimeZone());

}  // namespace KivBirthday
