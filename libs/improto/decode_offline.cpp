// Offline messages: a stored message in MIME form, deleted on the server once
// it has been read.
#include <cstdlib>
#include <cstring>

#include "base64.h"
#include "decode.h"
#include "diag.h"
#include "dov_codes.h"
#include "functions.h"
#include "mime.h"
#include "richtext_pack.h"

namespace {

// Base64-decodes text into a new buffer; *len receives the byte count.
unsigned char* decode_base64_text(const char* text, int* len) {
    // The caller frees the result. When the allocation fails it is null and *len keeps its old
    // value.
    const int textLen = static_cast<int>(strlen(text));
    // The extra byte keeps the request above zero for an empty text, where malloc could otherwise
    // return null.
    auto* bytes = static_cast<unsigned char*>(malloc(static_cast<size_t>(textLen) + 1));
    if (bytes == nullptr) return nullptr;
    // Base64 turns 4 characters into at most 3 bytes, so a buffer as long as the text is enough.
    // The count is still capped at that size.
    const int decoded =
        base64_decode(reinterpret_cast<const unsigned char*>(text), textLen, bytes, textLen);
    *len = decoded < textLen ? decoded : textLen;
    return bytes;
}

void fill_from_mime(TDovPacket* pkt, TDovOfflineMessage* mime) {
    auto& offline = pkt->u.offline_message;
    offline.from = mime->header.from;
    offline.date = mime->header.date;
    offline.flags = static_cast<uint32_t>(mime->header.flags);
    // Both strings now belong to the packet; clearing them here keeps free_offline from releasing
    // them a second time.
    mime->header.from = mime->header.date = nullptr;
    debug("\n    from:  %s\n    date:  %s\n    flags: 0x%08X\n", offline.from ? offline.from : "",
          offline.date ? offline.date : "", offline.flags);
    int len = 0;
    if (mime->body.txt != nullptr) {
        // The body is Base64 over UTF-16 and the packet holds UTF-8, hence two steps. The
        // intermediate buffer is freed here, and a failed allocation leaves the text unset.
        unsigned char* utf16 = decode_base64_text(mime->body.txt, &len);
        if (utf16 != nullptr) offline.txt = utf16_to_utf8(reinterpret_cast<char*>(utf16), len);
        free(utf16);
    }
    if (mime->body.rtf != nullptr) {
        unsigned char* packed = decode_base64_text(mime->body.rtf, &len);
        if (packed != nullptr) __get_rtf(packed, len, &offline.rtf);
        free(packed);
    }
}

}  // namespace

void decode_offline_message(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err) {
    auto& offline = pkt->u.offline_message;
    debug("ZOLM_CS_OFFLINE_MESSAGE_ACK\n");
    get_raw(pcon, pos, end, err, offline.uidl, sizeof offline.uidl);
    char* text = get_str(pcon, pos, end, err);
    // A failed read ends here, before the deletion below, because the id may not have been filled
    // in.
    if (*err) {
        debug("Error:%d\n", *err);
        free(text);
        return;
    }
    TDovOfflineMessage* mime = parse_offline(text);
    // With a major version of 0 the packet gets nothing but the id, yet the deletion is still
    // requested.
    if (mime->header.version.major > 0) fill_from_mime(pkt, mime);
    free_offline(mime);
    free(text);
    // The server keeps the message until it is deleted, readable or not.
    delete_offline_message(pcon, offline.uidl);
}

int delete_offline_message(TDovConnection* pcon, const unsigned char* uidl) {
    if (!output_has_room(pcon, 8)) {
        error("output buffer full: deletion of a stored message not queued\n");
        return DOV_IO_ERROR;
    }
    // The body is the bare 8-byte id with no length in front, which is why the size is fixed at 8.
    put_hdr(pcon, ZOLM_CS_DELETE_OFFLINE_MESSAGE, 8);
    for (int i = 0; i < 8; ++i) put_byte(pcon, uidl[i]);
    return DOV_OK;
}
