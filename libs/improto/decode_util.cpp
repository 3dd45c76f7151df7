// Readers and helpers shared by the packet decoders.
#include <cstdlib>
#include <cstring>

#include "connection_record.h"
#include "decode.h"

void get_raw(TDovConnection* pcon, int* pos, int end, int* err, unsigned char* dst, int n) {
    if (*err) return;
    // On failure neither dst nor *pos changes. With *pos 10, end 17 and n 8 only 7 bytes remain,
    // so *err becomes 1.
    if (*pos < 0 || *pos > end || end - *pos < n) {
        *err = 1;
        return;
    }
    memcpy(dst, pcon->ibuf + *pos, static_cast<size_t>(n));
    *pos += n;
}

bool grow_array(void** array, size_t elemSize, uint32_t count, uint32_t* capacity) {
    if (count >= *capacity) {
        // Capacity goes 0, 16, 32 and so on. A doubling that wraps around or still does not cover
        // count is refused.
        const uint32_t grown = *capacity < 16 ? 16 : *capacity * 2;
        if (grown <= count) return false;
        // The result goes into a separate pointer because a failed realloc leaves the old array
        // valid and still owned by the caller.
        void* bigger = realloc(*array, static_cast<size_t>(grown) * elemSize);
        if (bigger == nullptr) return false;
        *array = bigger;
        *capacity = grown;
    }
    // The slot at count is cleared even without growth; the caller raises the count itself.
    memset(static_cast<char*>(*array) + static_cast<size_t>(count) * elemSize, 0, elemSize);
    return true;
}
