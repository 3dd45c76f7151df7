// The core's text converter against iconv on any bytes, in every direction:
// the same converted prefix, the same count of input bytes taken, and never a
// byte beyond the stated capacity. The first input byte picks the direction.
#include <iconv.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dov_text.h"

namespace {

struct Direction {
    const char* to;
    const char* from;
    size_t (*convert)(const uint8_t*, size_t, char*, size_t*);
    size_t (*capacity)(size_t);
};

const Direction kDirections[] = {
    {"UTF-8", "UTF-16LE",
     [](const uint8_t* in, size_t len, char* out, size_t* consumed) {
         return dovUtf16ToUtf8(in, len, out, consumed);
     },
     dovUtf8FromUtf16Capacity},
    {"UTF-16LE", "UTF-8",
     [](const uint8_t* in, size_t len, char* out, size_t* consumed) {
         return dovUtf8ToUtf16(reinterpret_cast<const char*>(in), len, out, consumed);
     },
     dovUtf16FromUtf8Capacity},
    {"UTF-8", "CP1251",
     [](const uint8_t* in, size_t len, char* out, size_t* consumed) {
         return dovCp1251ToUtf8(in, len, out, consumed);
     },
     dovUtf8FromCp1251Capacity},
    {"CP1251", "UTF-8",
     [](const uint8_t* in, size_t len, char* out, size_t* consumed) {
         return dovUtf8ToCp1251(reinterpret_cast<const char*>(in), len, out, consumed);
     },
     dovCp1251FromUtf8Capacity},
};

iconv_t reference(int index) {
    static iconv_t handles[4] = {};
    if (handles[index] == nullptr) {
        handles[index] = iconv_open(kDirections[index].to, kDirections[index].from);
        if (handles[index] == std::bit_cast<iconv_t>(~std::uintptr_t{0})) abort();
    }
    return handles[index];
}

// iconv leaves out the language tags U+E0000..U+E007F when writing
// Windows-1251, where ours stops: the comparison ends before the first one.
size_t beforeLanguageTag(const uint8_t* in, size_t len) {
    for (size_t i = 0; i + 3 < len; ++i)
        if (in[i] == 0xF3 && in[i + 1] == 0xA0 && (in[i + 2] == 0x80 || in[i + 2] == 0x81))
            return i;
    return len;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    const int index = data[0] % 4;
    const Direction& direction = kDirections[index];
    const uint8_t* in = data + 1;
    size_t len = size - 1;
    if (index == 3) len = beforeLanguageTag(in, len);

    const size_t capacity = direction.capacity(len);
    std::vector<char> ours(capacity + 1, '\x5A');
    size_t consumed = 0;
    const size_t written = direction.convert(in, len, ours.data(), &consumed);
    if (written > capacity || ours[capacity] != '\x5A' || consumed > len) abort();

    std::vector<char> theirs(len * 4 + 8);
    iconv_t cd = reference(index);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inPos = const_cast<char*>(reinterpret_cast<const char*>(in));
    size_t inLeft = len;
    char* outPos = theirs.data();
    size_t outLeft = theirs.size();
    iconv(cd, &inPos, &inLeft, &outPos, &outLeft);
    const size_t theirsWritten = static_cast<size_t>(outPos - theirs.data());
    if (theirsWritten != written || memcmp(theirs.data(), ours.data(), written) != 0) abort();
    if (len - inLeft != consumed) abort();
    return 0;
}
