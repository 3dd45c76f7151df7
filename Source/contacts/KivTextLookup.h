// How texts reach the language table: a function from a text number to its
// text, so that records and lists compute what they show without owning the
// language file.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

using KivTextLookup = std::function<QString(uint16_t number)>;
