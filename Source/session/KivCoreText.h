// Texts handed over by the protocol core, made into strings. The core's
// strings are NUL-terminated bytes; a string that is absent or whose bytes do
// not decode gives no value, so that a caller can drop what it cannot read.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace KivCoreText {

// UTF-8 bytes, refused when not well-formed.
std::optional<QString> utf8(const char* bytes);
// Windows-1251 bytes (the two texts of a new-mail notice), refused when a
// byte has no character there.
std::optional<QString> cp1251(const char* bytes);
// The value when present and not empty, else an empty string.
QString nonEmpty(const std::optional<QString>& text);
// A 32-bit number as signed decimal text, so the top bit reads as a minus.
QString decimal(uint32_t value);
// The leading decimal number of a text (optional sign, digits), clamped to
// the int range; 0 when there is none.
int leadingInt(const QString& text);

}  // namespace KivCoreText
