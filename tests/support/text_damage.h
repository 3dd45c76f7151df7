// Damage generated for files of text lines (settings, language files): every
// byte replaced in turn by the bytes that matter to the format.
#pragma once

#include <algorithm>
#include <string>

namespace kivtest {

// The index of the line that holds `offset`: the line feeds before it.
inline size_t lineOf(const std::string& text, size_t offset) {
    return static_cast<size_t>(
        std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
}

// One copy of a text with one byte replaced.
struct ReplacedByte {
    size_t offset;
    size_t line;  // index of the line holding the byte
    char value;
    std::string text;

    std::string label() const {
        return "byte " + std::to_string(offset) + " set to " +
               std::to_string(static_cast<unsigned char>(value));
    }
};

// Calls `check` with every copy of `text` in which one byte is replaced by one
// of `meaningful` (the bytes the format gives a meaning to), by an ordinary
// letter, by 0x7F or 0xFF, or by itself with its lowest bit flipped. Stops
// when `check` returns false.
template <typename Check>
void forEachReplacedByte(const std::string& text, const std::string& meaningful, Check check) {
    for (size_t offset = 0; offset < text.size(); ++offset) {
        const std::string values = meaningful + "x\x7f\xff" + static_cast<char>(text[offset] ^ 1);
        for (char value : values) {
            if (value == text[offset]) continue;
            ReplacedByte damage{offset, lineOf(text, offset), value, text};
            damage.text[offset] = value;
            if (!check(damage)) return;
        }
    }
}

// Lines of absurd size or number, put between whole ones.
struct Filler {
    const char* name;
    std::string text;
};

}  // namespace kivtest
