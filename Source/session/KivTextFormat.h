// Fills the placeholders of an interface text with given values, one pass,
// by position. The values are inserted as they stand and are never read as
// formats themselves, so a value such as "%s%n" coming from a server shows as
// those characters.
#pragma once

#include <QString>
#include <QStringList>

namespace KivTextFormat {

// Placeholders understood:
//   %@ %s %d %i %u %x %X %f %c (with flags, width, precision and length
//   modifiers such as %02d or %ld)  the next value in order;
//   %1$@, %2$s, ...                  the value of that number;
//   %1 ... %99                       the value of that number;
//   %%                               one "%".
// A numbered value that is missing, or a placeholder past the last value,
// gives an empty text; anything else after "%" is kept as it stands. Width
// pads the value on the left (with "0" for the 0 flag, else with spaces).
QString fill(const QString& format, const QStringList& values);

}  // namespace KivTextFormat
