// Dates written with calendar formats of the language file: %d day, %m month,
// %y two-digit year, %Y year, %H hour, %M minute, %S second, %% a percent
// sign; any other character stays. Times are local.
#pragma once

#include <QDateTime>
#include <QString>

QString kivFormatCalendarDate(const QString& format, const QDateTime& date);
