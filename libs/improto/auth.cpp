// Authorization requests: a base64 blob of u32 count, LPS UTF-16 nickname and
// LPS UTF-16 request text.
#include <cstdlib>
#include <cstring>

#include "base64.h"
#include "decode.h"
#include "diag.h"
#include "functions.h"

namespace {

// Reads one UTF-16 LPS at *pos of the size-byte blob into *out as UTF-8.
// Returns 0, or the result of the failed check: -3/-4 for the nickname,
// -5/-6 for the text.
int read_auth_text(const unsigned char* data, int size, int* pos, char** out, bool isText) {
    if (size - *pos < 4) {
        debug(isText ? "too small auth text data\n" : "too small auth nick data\n");
        return isText ? -5 : -3;
    }
    const unsigned int len = parse_int(data + *pos);
    *pos += 4;
    if (len > static_cast<unsigned int>(size - *pos)) {
        debug(isText ? "too small auth text\n" : "too small auth nick\n");
        return isText ? -6 : -4;
    }
    if (isText) debug("auth text len: %d (%d)\n", static_cast<int>(len), size - *pos);
    *out = utf16_to_utf8(reinterpret_cast<const char*>(data + *pos), static_cast<int>(len));
    *pos += static_cast<int>(len);
    return 0;
}

}  // namespace

int parse_auth(TDovConnection*, TDovPacket* pkt, const char* inbuf) {
    const int blobLen = static_cast<int>(strlen(inbuf));
    // Base64 never decodes to more bytes than it has characters.
    auto* data = static_cast<unsigned char*>(malloc(static_cast<size_t>(blobLen) + 1));
    if (data == nullptr) return -1;
    const int decoded =
        base64_decode(reinterpret_cast<const unsigned char*>(inbuf), blobLen, data, blobLen);
    const int size = decoded < blobLen ? decoded : blobLen;
    int result = 0;
    int pos = 0;
    if (size < 4) {
        debug("too small auth data: %d\n", size);
        result = -1;
    } else if (const unsigned int num = parse_int(data); num < 2) {
        debug("too less auth params: num=%d\n", static_cast<int>(num));
        result = -2;
    } else {
        pos = 4;
        result = read_auth_text(data, size, &pos, &pkt->u.message.nick, false);
        if (result == 0) result = read_auth_text(data, size, &pos, &pkt->u.message.txt, true);
    }
    free(data);
    return result;
}
