// Text forms of the wire: UTF-16LE, base64 and hexadecimal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// UTF-8 to UTF-16LE bytes; invalid UTF-8 sequences become U+FFFD.
std::string utf8_to_utf16le(std::string_view utf8);
// UTF-16LE bytes to UTF-8; stops at an odd trailing byte or an unpaired
// surrogate, as the client does.
std::string utf16le_to_utf8(std::string_view utf16);

std::string base64_encode(std::string_view bytes);
// Skips every character outside the alphabet (padding, line breaks).
std::string base64_decode(std::string_view text);

std::string hex_encode(std::string_view bytes);
// Whitespace between digits is allowed; nullopt on any other character or an
// odd number of digits.
std::optional<std::string> hex_decode(std::string_view text);

// ASCII lower case, for case-insensitive matching of addresses and names.
std::string ascii_lower(std::string_view text);

}  // namespace devserver
