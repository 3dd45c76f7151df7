/*
 * Converts bytes to base64 text and back, with both directions writing through BoundedOutput. The
 * return value is therefore the full length of the result, and one larger than the buffer size
 * means that the output was cut. No terminator is added. Decoding skips characters outside the
 * alphabet, so line breaks need no removal beforehand.
 */
#include "base64.h"

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Decoding table for character codes 43 ('+') to 122 ('z'); -1 marks a character
// outside the alphabet.
constexpr int DECODE_FIRST = 43;
constexpr int DECODE_SIZE = 80;

struct DecodeTable {
    signed char value[DECODE_SIZE];
    constexpr DecodeTable() : value() {
        for (auto& v : value) v = -1;
        // Filled from ALPHABET, so the two directions cannot disagree: 'A' has code 65 and puts
        // value 0 at index 22.
        for (int i = 0; i < 64; ++i)
            value[ALPHABET[i] - DECODE_FIRST] = static_cast<signed char>(i);
    }
};
constexpr DecodeTable DECODE;

int decodedValue(unsigned char c) {
    const int index = c - DECODE_FIRST;
    if (index < 0 || index >= DECODE_SIZE) return -1;
    return DECODE.value[index];
}

// Counts every produced character and stores only the first `size` of them.
struct BoundedOutput {
    unsigned char* buf;
    int size;
    int count = 0;
    void put(unsigned char c) {
        if (count < size) buf[count] = c;
        ++count;
    }
};

}  // namespace

int base64_encode(const unsigned char* inbuf, int insize, unsigned char* outbuf, int outsize,
                  int linesize) {
    BoundedOutput out{outbuf, outsize};
    // Lines hold whole groups of four characters: a linesize of 10 gives two groups, 1 to 3 give
    // one, and 0 or less turns line breaks off.
    const int groupsPerLine = linesize >= 4 ? linesize / 4 : 1;
    int groupsOnLine = 0;
    for (int i = 0; i < insize; i += 3) {
        const int left = insize - i;
        const unsigned int b0 = inbuf[i];
        const unsigned int b1 = left > 1 ? inbuf[i + 1] : 0;
        const unsigned int b2 = left > 2 ? inbuf[i + 2] : 0;
        // A lone byte 'M' (77) gives 77 >> 2 = 19 'T', then (77 & 3) << 4 = 16 'Q', then two pads:
        // "TQ==".
        out.put(ALPHABET[b0 >> 2]);
        out.put(ALPHABET[((b0 & 0x03) << 4) | (b1 >> 4)]);
        out.put(left > 1 ? ALPHABET[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=');
        out.put(left > 2 ? ALPHABET[b2 & 0x3F] : '=');
        if (linesize > 0 && ++groupsOnLine == groupsPerLine) {
            out.put('\r');
            out.put('\n');
            groupsOnLine = 0;
        }
    }
    // A last line that was filled exactly already has its break.
    if (linesize > 0 && groupsOnLine > 0) {
        out.put('\r');
        out.put('\n');
    }
    return out.count;
}

int base64_decode(const unsigned char* inbuf, int insize, unsigned char* outbuf, int outsize) {
    BoundedOutput out{outbuf, outsize};
    unsigned int group[4] = {};
    int inGroup = 0;
    auto flush = [&]() {
        const unsigned char bytes[3] = {
            static_cast<unsigned char>(group[0] << 2 | group[1] >> 4),
            static_cast<unsigned char>((group[1] & 0x0F) << 4 | group[2] >> 2),
            static_cast<unsigned char>((group[2] & 0x03) << 6 | group[3]),
        };
        // A group of n characters yields n - 1 bytes, so a single leftover character yields none.
        // "TQ" gives 19 << 2 | 16 >> 4 = 77, 'M'.
        for (int i = 0; i < inGroup - 1; ++i) out.put(bytes[i]);
        group[0] = group[1] = group[2] = group[3] = 0;
        inGroup = 0;
    };
    for (int i = 0; i < insize; ++i) {
        const int value = decodedValue(inbuf[i]);
        // Padding is skipped like any other foreign character and does not end the input.
        if (value < 0) continue;
        group[inGroup++] = static_cast<unsigned int>(value);
        if (inGroup == 4) flush();
    }
    // Writes out an incomplete last group; an empty one adds nothing.
    flush();
    return out.count;
}
