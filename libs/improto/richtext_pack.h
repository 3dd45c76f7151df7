// Rich text on the wire: base64 text of a zlib stream holding two
// length-prefixed parts, the RTF text and the background colour.
#pragma once

#include "richtext.h"

struct TDovConnection;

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
