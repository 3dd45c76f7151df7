// Readers and helpers shared by the packet decoders.
#include <iconv.h>

#include <cstdlib>
#include <cstring>

#include "connection.h"
#include "decode.h"

void get_raw(TDovConnection* pcon, int* pos, int end, int* err, unsigned char* dst, int n) {
    if (*err) return;
    if (*pos < 0 || *pos > end || end - *pos < n) {
        *err = 1;
        return;
    }
    memcpy(dst, pcon->ibuf + *pos, static_cast<size_t>(n));
    *pos += n;
}

char* utf16_to_utf8(TDovConnection* pcon, const char* bytes, int len) {
    const size_t inLen = len > 0 ? static_cast<size_t>(len) : 0;
    // Two bytes of UTF-16 give at most three of UTF-8; a surrogate pair gives four.
    const size_t capacity = inLen / 2 * 3;
    char* out = static_cast<char*>(malloc(capacity + 1));
    if (out == nullptr) return nullptr;
    char* outPos = out;
    if (pcon->from_utf16 == DOV_INVALID_ICONV) pcon->from_utf16 = iconv_open("UTF-8", "UTF-16LE");
    if (pcon->from_utf16 != DOV_INVALID_ICONV && inLen > 0) {
        iconv(pcon->from_utf16, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes);
        size_t inLeft = inLen;
        size_t outLeft = capacity;
        iconv(pcon->from_utf16, &in, &inLeft, &outPos, &outLeft);
    }
    *outPos = '\0';
    return out;
}

bool grow_array(void** array, size_t elemSize, uint32_t count, uint32_t* capacity) {
    if (count >= *capacity) {
        const uint32_t grown = *capacity < 16 ? 16 : *capacity * 2;
        if (grown <= count) return false;
        void* bigger = realloc(*array, static_cast<size_t>(grown) * elemSize);
        if (bigger == nullptr) return false;
        *array = bigger;
        *capacity = grown;
    }
    memset(static_cast<char*>(*array) + static_cast<size_t>(count) * elemSize, 0, elemSize);
    return true;
}
