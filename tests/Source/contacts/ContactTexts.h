// A language lookup for tests: "<n>" for every number, except the formats,
// which keep their "%@" so that filling them can be checked.
#pragma once

#include <QString>

#include "KivTextLookup.h"

inline QString contactTestText(uint16_t number) {
    switch (number) {
        case 418:
            return QStringLiteral(" version %@");
        case 419:
            return QStringLiteral(" (build %@)");
        case 2012:
            return QStringLiteral("changed status: %@");
        default:
            return QStringLiteral("<%1>").arg(number);
    }
}

inline const KivTextLookup kContactTestTexts = contactTestText;
