// Text conversion between UTF-8, UTF-16LE (no byte-order mark) and
// Windows-1251. Each function converts the longest valid prefix of its input
// and stops at the first sequence it cannot convert: an odd trailing byte or
// an unpaired surrogate in UTF-16; an overlong, truncated or out-of-range
// sequence, an encoded surrogate or a stray continuation byte in UTF-8; the
// unassigned byte 0x98 in Windows-1251; a character Windows-1251 lacks.
//
// The output is not terminated. `out` must hold the capacity given beside
// each function; *consumed (when not NULL) receives how many input bytes were
// converted, which is less than len exactly when the conversion stopped early.
// The functions keep no state and may be called from any thread.
#pragma once

#include <cstddef>

// Largest output of each conversion for len input bytes.
constexpr size_t dovUtf8FromUtf16Capacity(size_t len) {
    return len / 2 * 3;
}
constexpr size_t dovUtf16FromUtf8Capacity(size_t len) {
    return len * 2;
}
constexpr size_t dovUtf8FromCp1251Capacity(size_t len) {
    return len * 3;
}
constexpr size_t dovCp1251FromUtf8Capacity(size_t len) {
    return len;
}

// UTF-16LE to UTF-8. Returns the number of bytes written.
size_t dovUtf16ToUtf8(const void* src, size_t len, char* out, size_t* consumed);
// UTF-8 to UTF-16LE. Returns the number of bytes written.
size_t dovUtf8ToUtf16(const char* src, size_t len, void* out, size_t* consumed);
// Windows-1251 to UTF-8. Returns the number of bytes written.
size_t dovCp1251ToUtf8(const void* src, size_t len, char* out, size_t* consumed);
// UTF-8 to Windows-1251. Returns the number of bytes written.
size_t dovUtf8ToCp1251(const char* src, size_t len, void* out, size_t* consumed);
