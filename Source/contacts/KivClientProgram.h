// The client program a contact uses, read from its user-agent text: a
// space-separated list of key=value items whose values may be in double
// quotes, such as `client="macvesk" version="1.0" build="091221"`.
#pragma once

#include <QString>

#include "KivTextLookup.h"

namespace KivClientProgram {

// The text after the first "=" of one item, double quotes trimmed from both
// ends; empty without "=".
QString value(const QString& item);

// The value of the first item (the client name); empty for an empty text.
QString name(const QString& userAgent);

// The client's name for display with its version and build appended; empty
// for an empty user agent.
QString displayText(const QString& userAgent, const KivTextLookup& text);

// The name of the client's icon among the application's resources, or an
// empty string for a client that has none.
QString imageName(const QString& clientName);

}  // namespace KivClientProgram
