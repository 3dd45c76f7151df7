// Hex helpers for the golden byte vectors of the stand-in's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace golden {

// "ef be ad de" -> bytes; spaces and line breaks are ignored.
inline std::string bytes(const std::string& hex) {
    std::string out;
    int high = -1;
    for (char c : hex) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(char(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

inline std::string hex(const std::string& data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : data) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

inline std::string hex(const std::vector<uint8_t>& data) {
    return hex(std::string(data.begin(), data.end()));
}

// Normalises a hand-written vector to the form hex() prints.
inline std::string norm(const std::string& written) {
    return hex(bytes(written));
}

}  // namespace golden
