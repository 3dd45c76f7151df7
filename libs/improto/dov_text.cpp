/*
 * Converts text between UTF-8 and little-endian UTF-16 or CP1251. Each converter writes into a
 * buffer supplied by the caller, adds no terminator and returns the number of bytes written. It
 * stops at the first character it cannot convert and reports how much input it used, so the caller
 * can tell a complete conversion from a partial one. The buffer sizes are not checked, so the
 * caller must provide for the worst case.
 */
#include "dov_text.h"

#include <cstdint>

namespace {

// The characters of the bytes 0x80..0xFF; 0 marks the one unassigned byte.
constexpr char16_t CP1251_HIGH[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Writes the UTF-8 form of a code point (not a surrogate, at most U+10FFFF).
char* putUtf8(char* out, uint32_t cp) {
    // Each range takes one byte more than the one before. U+20AC falls in the third: 0xE0 | 2,
    // 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

bool continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Reads one UTF-8 sequence at in[0..left): its code point and length, or a
// length of 0 when the sequence is invalid or incomplete.
size_t readUtf8(const unsigned char* in, size_t left, uint32_t* cp) {
    const unsigned char lead = in[0];
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    }
    size_t length;
    uint32_t value;
    uint32_t lowest;
    // C0 and C1 could only start overlong forms and F5 upwards would exceed U+10FFFF, so these
    // ranges leave them out, along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input counts as unreadable, and no byte past the end is
    // touched.
    if (left < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if (!continuation(in[i])) return 0;
        value = value << 6 | (in[i] & 0x3F);
    }
    // The lead byte alone does not exclude every bad value: E0 80 80 gives 0, below 0x800; ED A0
    // 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *cp = value;
    return length;
}

void report(size_t* consumed, size_t count) {
    if (consumed != nullptr) *consumed = count;
}

}  // namespace

// A 2-byte unit yields at most 3 bytes and a 4-byte surrogate pair 4, so out needs room for len /
// 2 * 3 bytes.
size_t dovUtf16ToUtf8(const void* src, size_t len, char* out, size_t* consumed) {
    const auto* in = static_cast<const unsigned char*>(src);
    char* const start = out;
    size_t pos = 0;
    // An odd last byte is left unconsumed.
    while (len - pos >= 2) {
        // A run of ASCII is the common case: copied without further checks.
        if (in[pos + 1] == 0 && in[pos] < 0x80) {
            *out++ = static_cast<char>(in[pos]);
            pos += 2;
            continue;
        }
        const uint32_t unit = in[pos] | static_cast<uint32_t>(in[pos + 1]) << 8;
        if (unit < 0xD800 || unit > 0xDFFF) {
            out = putUtf8(out, unit);
            pos += 2;
            continue;
        }
        // Stops at a low surrogate without its high half, or at a high one with no full unit after
        // it.
        if (unit > 0xDBFF || len - pos < 4) break;
        const uint32_t low = in[pos + 2] | static_cast<uint32_t>(in[pos + 3]) << 8;
        if (low < 0xDC00 || low > 0xDFFF) break;
        // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        out = putUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        pos += 4;
    }
    report(consumed, pos);
    return static_cast<size_t>(out - start);
}

// ASCII doubles in size and no other sequence grows, so dst needs room for 2 * len bytes.
size_t dovUtf8ToUtf16(const char* src, size_t len, void* dst, size_t* consumed) {
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    auto* out = static_cast<unsigned char*>(dst);
    unsigned char* const start = out;
    size_t pos = 0;
    while (pos < len) {
        if (in[pos] < 0x80) {
            *out++ = in[pos++];
            *out++ = 0;
            continue;
        }
        uint32_t cp = 0;
        const size_t length = readUtf8(in + pos, len - pos, &cp);
        if (length == 0) break;
        pos += length;
        if (cp >= 0x10000) {
            // The reverse split: U+1F600 less 0x10000 is 0xF600, giving D83D and DE00. The high
            // half is written here, the low half by the shared code below.
            const uint32_t high = 0xD800 + ((cp - 0x10000) >> 10);
            const uint32_t low = 0xDC00 + ((cp - 0x10000) & 0x3FF);
            *out++ = static_cast<unsigned char>(high);
            *out++ = static_cast<unsigned char>(high >> 8);
            cp = low;
        }
        *out++ = static_cast<unsigned char>(cp);
        *out++ = static_cast<unsigned char>(cp >> 8);
    }
    report(consumed, pos);
    return static_cast<size_t>(out - start);
}

// One byte can become three in UTF-8, so out needs room for 3 * len bytes.
size_t dovCp1251ToUtf8(const void* src, size_t len, char* out, size_t* consumed) {
    const auto* in = static_cast<const unsigned char*>(src);
    char* const start = out;
    size_t pos = 0;
    for (; pos < len; ++pos) {
        const unsigned char byte = in[pos];
        if (byte < 0x80) {
            *out++ = static_cast<char>(byte);
            continue;
        }
        // The table starts at byte 0x80: 0xC0 reads entry 64, U+0410.
        const char16_t ch = CP1251_HIGH[byte - 0x80];
        if (ch == 0) break;
        out = putUtf8(out, ch);
    }
    report(consumed, pos);
    return static_cast<size_t>(out - start);
}

// The output is never longer than the input, so len bytes are enough for dst.
size_t dovUtf8ToCp1251(const char* src, size_t len, void* dst, size_t* consumed) {
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    auto* out = static_cast<unsigned char*>(dst);
    unsigned char* const start = out;
    size_t pos = 0;
    while (pos < len) {
        if (in[pos] < 0x80) {
            *out++ = in[pos++];
            continue;
        }
        uint32_t cp = 0;
        const size_t length = readUtf8(in + pos, len - pos, &cp);
        if (length == 0) break;
        int byte = -1;
        for (int i = 0; i < 128 && byte < 0; ++i) {
            // The search runs the table backwards: U+0410 is found at entry 64, which gives 0x80 +
            // 64 = 0xC0. The zero entry is skipped because it stands for no character.
            if (CP1251_HIGH[i] != 0 && CP1251_HIGH[i] == cp) byte = 0x80 + i;
        }
        // A character absent from CP1251 ends the conversion. pos moves only after a match, so
        // *consumed points at the start of that character.
        if (byte < 0) break;
        *out++ = static_cast<unsigned char>(byte);
        pos += length;
    }
    report(consumed, pos);
    return static_cast<size_t>(out - start);
}
