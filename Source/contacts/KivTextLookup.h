// How contact texts reach the language table: a function from a text number
// to its text, so that records and lists compute what they show without
// owning the language file. `kivFillFormat` fills such a text used as a
// format with values taken literally, one per "%@" in order.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

using KivTextLookup = std::function<QString(uint16_t number)>;

// Each "%@" takes the next value; a value is inserted as it stands (never
// read as a format itself). Placeholders without a value are left out.
QString kivFillFormat(const QString& format, const QStringList& values);
