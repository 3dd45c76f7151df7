// Rich text of a message: RTF text plus a background colour, packed on the
// wire as base64 text of a zlib stream holding two length-prefixed parts.
#pragma once

#include <cstdint>

struct TDovConnection;

// Background colour meaning "no colour".
constexpr uint32_t DOV_RTF_NO_BACKGROUND = 0xFFFFFFFF;

// Largest inflated block accepted from the server; a larger one is undecodable.
constexpr int DOV_RTF_MAX_INFLATED = 4 * 1024 * 1024;

struct TDovRTF {
    char* text;     // NUL-terminated RTF bytes, owned by whoever holds the record
    uint32_t back;  // background colour, DOV_RTF_NO_BACKGROUND when none
};

// Packs rtf into a new NUL-terminated base64 text (free() it), or NULL when
// rtf or its text is NULL or packing failed.
char* pack_rtf(const TDovRTF* rtf);

// Reads one rich-text LPS item from pcon->ibuf at *pos (not beyond end).
// Sets prtf to {NULL, DOV_RTF_NO_BACKGROUND} first; a missing or overlong item
// sets *err and returns 0. Otherwise *rtf_buf/*rtf_len receive where the raw
// item bytes lie, *pos moves past the item, and the result is that of
// unpacking: 1 when prtf was filled, 0 when the item was undecodable.
int get_rtf(TDovConnection* pcon, int* pos, int end, int* err, TDovRTF* prtf, char** rtf_buf,
            int* rtf_len);

// Unpacks insize compressed bytes into prtf: 1 when filled, else 0 and prtf
// is left as it was.
int __get_rtf(unsigned char* inbuf, int insize, TDovRTF* prtf);
