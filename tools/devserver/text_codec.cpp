/*
 * Converts text between UTF-8 and UTF-16LE, and bytes to and from base64 and hex. The functions
 * keep no state and build a new string each time. They treat bad input differently: the UTF-8
 * reader substitutes U+FFFD, the UTF-16 reader stops, base64 decoding skips foreign characters,
 * and hex decoding fails as a whole.
 */
#include "text_codec.h"

#include <cstdint>

namespace devserver {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint32_t kReplacement = 0xFFFD;

void put_unit(std::string& out, uint32_t unit) {
    out.push_back(char(unit & 0xFF));
    out.push_back(char(unit >> 8));
}

// Decodes one code point at text[i], advancing i; kReplacement on bad input.
uint32_t next_code_point(std::string_view text, size_t& i) {
    // Bytes go through uint8_t because char may be signed, and 0x80 and above would then compare
    // as negative.
    auto byte = [&](size_t k) { return uint8_t(text[k]); };
    uint8_t lead = byte(i++);
    if (lead < 0x80) return lead;
    // Gives the number of continuation bytes. 0xC0 and 0xC1 could only start overlong forms, so
    // they get -1 like a stray continuation byte. Leads from 0xF5 up fall into the 2 case, hence
    // the second test below.
    int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (extra < 0 || lead >= 0xF5) return kReplacement;
    // The mask keeps the lead's payload bits. For E2 82 AC, extra is 2 and the mask 0x0F, leaving
    // 2; the next two bytes add 0x02 and 0x2C, giving 0x20AC.
    uint32_t cp = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call reads it as a fresh lead and no
        // valid character after a cut-off sequence is lost.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
        cp = cp << 6 | (byte(i++) & 0x3F);
    }
    static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values past the Unicode range and encoded surrogates.
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return kReplacement;
    return cp;
}

void put_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | cp >> 6));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | cp >> 12));
        out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | cp >> 18));
        out.push_back(char(0x80 | (cp >> 12 & 0x3F)));
        out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string utf8_to_utf16le(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = next_code_point(utf8, i);
        if (cp >= 0x10000) {
            // Splits the 20 remaining bits into two halves: U+1F600 becomes 0xF600, giving the
            // units D83D and DE00.
            cp -= 0x10000;
            put_unit(out, 0xD800 | cp >> 10);
            put_unit(out, 0xDC00 | (cp & 0x3FF));
        } else {
            put_unit(out, cp);
        }
    }
    return out;
}

std::string utf16le_to_utf8(std::string_view utf16) {
    std::string out;
    auto unit = [&](size_t k) { return uint32_t(uint8_t(utf16[k])) | uint8_t(utf16[k + 1]) << 8; };
    for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
        uint32_t cp = unit(i);
        // An unpaired surrogate ends the conversion, and what was converted before it is returned.
        // A lone last byte is ignored by the loop condition.
        if (cp >= 0xDC00 && cp < 0xE000) break;
        if (cp >= 0xD800 && cp < 0xDC00) {
            if (i + 3 >= utf16.size()) break;
            uint32_t low = unit(i + 2);
            if (low < 0xDC00 || low >= 0xE000) break;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        put_utf8(out, cp);
    }
    return out;
}

std::string base64_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (n > 1) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (n > 2) group |= uint8_t(bytes[i + 2]);
        for (size_t k = 0; k < 4; ++k)
            out.push_back(k <= n ? kAlphabet[group >> (18 - 6 * k) & 0x3F] : '=');
    }
    return out;
}

std::string base64_decode(std::string_view text) {
    std::string out;
    uint32_t group = 0;
    int count = 0;
    for (char c : text) {
        int value = base64_value(c);
        // Skips padding, line breaks and other characters outside the alphabet.
        if (value < 0) continue;
        group = group << 6 | uint32_t(value);
        if (++count == 4) {
            out.push_back(char(group >> 16));
            out.push_back(char(group >> 8));
            out.push_back(char(group));
            group = 0;
            count = 0;
        }
    }
    // Two leftover letters hold one byte and three hold two; a single one has only 6 bits and is
    // dropped. The shift lines them up as in a full group, so "TQ" becomes 0x4D0000 and yields
    // "M".
    if (count >= 2) {
        group <<= 6 * (4 - count);
        out.push_back(char(group >> 16));
        if (count == 3) out.push_back(char(group >> 8));
    }
    return out;
}

std::string hex_encode(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        out.push_back(kDigits[uint8_t(c) >> 4]);
        out.push_back(kDigits[uint8_t(c) & 0xF]);
    }
    return out;
}

std::optional<std::string> hex_decode(std::string_view text) {
    std::string out;
    int high = -1;
    for (char c : text) {
        // Blanks may stand even between the two digits of a byte: "4 1" gives 0x41.
        if (c == ' ' || c == '\t') continue;
        int value = hex_value(c);
        if (value < 0) return std::nullopt;
        if (high < 0) {
            high = value;
        } else {
            out.push_back(char(high << 4 | value));
            high = -1;
        }
    }
    // An odd digit count fails; empty input succeeds with an empty string.
    if (high >= 0) return std::nullopt;
    return out;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

}  // namespace devserver
