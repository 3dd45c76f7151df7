// The date of a stored message: "Tue, 03 Jun 2008 11:05:30" with English
// day and month names and no zone. It is the sender's clock reading, kept
// as such: a local time without a zone conversion.
#pragma once

#include <QDateTime>
#include <QString>

namespace KivMessageDate {

// Text after the seconds (a zone, as some servers add) is ignored. Invalid
// when the text does not have this shape.
QDateTime parse(const QString& text);

}  // namespace KivMessageDate
