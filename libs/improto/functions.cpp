/*
 * Appends outgoing values to a connection's output buffer and reads incoming ones from its input
 * buffer, as little-endian integers or as byte runs behind a four-byte length. Connection output
 * funnels through appendBytes, which makes room in obuf and then advances opos. The bounded
 * readers check against end, move *pos past what they consume and set *err on failure, after which
 * later calls with the same flag return at once, so a caller can read several fields and test the
 * flag once. The text readers return separate heap buffers that outlive the input bytes.
 */
#include "functions.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "connection_record.h"
#include "diag.h"
#include "dov_text.h"

namespace {

constexpr int OUTPUT_GROWTH_STEP = 512;

// Allocation failure is not recoverable inside the writers (they return nothing
// and a half-written packet would desynchronise the stream), so it ends the process.
void* checkedRealloc(void* ptr, size_t size) {
    // The callers here ask for at least one byte, so a null result means that memory ran out and
    // not that a zero-sized block was requested.
    void* grown = realloc(ptr, size);
    if (grown == nullptr) abort();
    return grown;
}

char* checkedAlloc(size_t size) {
    return static_cast<char*>(checkedRealloc(nullptr, size));
}

// Makes room for `count` more bytes, growing in whole steps of 512 bytes.
void reserveOutput(TDovConnection* pcon, size_t count) {
    const size_t needed = static_cast<size_t>(pcon->opos) + count;
    if (needed <= static_cast<size_t>(pcon->osize)) return;
    // With osize 512, opos 500 and count 44, needed is 544 and size becomes 1024.
    size_t size = static_cast<size_t>(pcon->osize);
    while (size < needed) size += OUTPUT_GROWTH_STEP;
    // The block may move, so a pointer into obuf taken before a write must not be used after it.
    pcon->obuf = static_cast<unsigned char*>(checkedRealloc(pcon->obuf, size));
    pcon->osize = static_cast<int>(size);
}

void appendBytes(TDovConnection* pcon, const void* data, size_t len) {
    reserveOutput(pcon, len);
    // An absent string arrives here as a null pointer with length 0, and memcpy must not be given
    // a null pointer even for zero bytes.
    if (len > 0) memcpy(pcon->obuf + pcon->opos, data, len);
    pcon->opos += static_cast<int>(len);
}

// Writes byte by byte, so neither the host's byte order nor the alignment of buf matters:
// 0x00010012 becomes 12 00 01 00.
void storeLittleEndian(unsigned char* buf, unsigned int data) {
    buf[0] = static_cast<unsigned char>(data);
    buf[1] = static_cast<unsigned char>(data >> 8);
    buf[2] = static_cast<unsigned char>(data >> 16);
    buf[3] = static_cast<unsigned char>(data >> 24);
}

// True when `count` bytes starting at `pos` lie within [0, end).
bool fits(int pos, int end, uint64_t count) {
    // Compares the count with what is left instead of adding it to pos, which could overflow: at
    // pos 40 and end 60, a count of 0xFFFFFFFF is checked against 20 and refused.
    return pos >= 0 && pos <= end && count <= static_cast<uint64_t>(end - pos);
}

// Reads a length-prefixed item: on success *src points at its bytes and *pos is
// behind it. On failure sets the flag and reports `failure`; *pos then stays
// behind the count if the count itself could be read.
bool readItem(TDovConnection* pcon, int* pos, int end, int* err, const char* failure,
              const unsigned char** src, uint32_t* count) {
    if (*err) return false;
    if (fits(*pos, end, 4)) {
        // With *pos 10, end 20 and a stored count of 6, the bytes start at 14 and *pos ends at 20;
        // a stored count of 7 fails and leaves *pos at 14.
        const uint32_t itemCount = parse_int(pcon->ibuf + *pos);
        *pos += 4;
        if (fits(*pos, end, itemCount)) {
            *src = pcon->ibuf + *pos;
            *count = itemCount;
            *pos += static_cast<int>(itemCount);
            return true;
        }
    }
    *err = 1;
    debug("%s", failure);
    return false;
}

// Tells the caller where an item's raw bytes lie (NULL and 0 when it failed).
void reportRaw(const unsigned char* src, uint32_t count, char** raw, int* rawLen) {
    // The pointer leads into ibuf itself: the caller must not free it, and it holds only until
    // check_msg moves the remaining input down.
    if (raw) *raw = const_cast<char*>(reinterpret_cast<const char*>(src));
    if (rawLen) *rawLen = static_cast<int>(count);
}

// Runs `convert` over `len` bytes into a new NUL-terminated buffer of
// `capacity` + 1 bytes, keeping what was converted before the first bad or
// incomplete sequence. *outLen (when given) receives the converted size.
template <typename Convert>
char* convertPrefix(Convert convert, const void* src, size_t len, size_t capacity,
                    size_t* outLen = nullptr) {
    char* out = checkedAlloc(capacity + 1);
    // Empty input skips the conversion and yields an empty string, so src may be null when len is
    // 0.
    const size_t written = len > 0 ? convert(src, len, out) : 0;
    out[written] = '\0';
    if (outLen) *outLen = written;
    return out;
}

// Reads one UTF-16LE item; `raw` and `rawLen` (when given) receive where its bytes lie.
char* readUtf16(TDovConnection* pcon, int* pos, int end, int* err, char** raw, int* rawLen) {
    const unsigned char* src = nullptr;
    uint32_t count = 0;
    const bool ok = readItem(pcon, pos, end, err, "cant parse str\n", &src, &count);
    reportRaw(src, count, raw, rawLen);
    if (!ok) return nullptr;
    return utf16_to_utf8(reinterpret_cast<const char*>(src), static_cast<int>(count));
}

}  // namespace

void put_byte(TDovConnection* pcon, unsigned char data) {
    appendBytes(pcon, &data, 1);
}

void put_int(TDovConnection* pcon, unsigned int data) {
    unsigned char bytes[4];
    storeLittleEndian(bytes, data);
    appendBytes(pcon, bytes, sizeof bytes);
}

void put_buf(TDovConnection* pcon, const char* data, unsigned int len) {
    // Reserves prefix and data together, so the buffer is reallocated at most once for both
    // appends.
    reserveOutput(pcon, static_cast<size_t>(len) + 4);
    put_int(pcon, len);
    appendBytes(pcon, data, len);
}

void put_str(TDovConnection* pcon, const char* data) {
    put_buf(pcon, data, data ? static_cast<unsigned int>(strlen(data)) : 0);
}

bool output_has_room(const TDovConnection* pcon, unsigned long datalen) {
    const unsigned long used = static_cast<unsigned long>(pcon->opos);
    // The first test keeps the subtraction from wrapping. With 67108800 bytes used, 64 remain,
    // which admits a body of at most 20 bytes behind the 44-byte header.
    return used <= DOV_OUTPUT_LIMIT && ZOLM_HEADER_SIZE + datalen <= DOV_OUTPUT_LIMIT - used;
}

unsigned int put_hdr(TDovConnection* pcon, unsigned long msg, unsigned long datalen) {
    // Counts in unsigned arithmetic because overflow of a signed int is undefined; the number is
    // advanced before use, so a seqnum of 0 gives the packet number 1.
    pcon->seqnum = static_cast<int>(static_cast<unsigned int>(pcon->seqnum) + 1);
    const auto seq = static_cast<unsigned int>(pcon->seqnum);
    unsigned char header[ZOLM_HEADER_SIZE] = {};
    storeLittleEndian(header + 0, ZOLM_HEADER_MAGIC);
    storeLittleEndian(header + 4, ZOLM_PROTO_VERSION);
    storeLittleEndian(header + 8, seq);
    storeLittleEndian(header + 12, static_cast<unsigned int>(msg));
    // The body is appended by later calls and must come to exactly datalen bytes, since the
    // receiver finds the next header by this number. Header bytes 20 to 43 stay zero.
    storeLittleEndian(header + 16, static_cast<unsigned int>(datalen));
    appendBytes(pcon, header, sizeof header);
    return seq;
}

int pack_int(unsigned char* buf, unsigned int data) {
    storeLittleEndian(buf, data);
    return 4;
}

// Needs 4 + len bytes at buf and returns that size, so that a caller can advance by it.
int pack_buf(unsigned char* buf, const char* data, unsigned int len) {
    pack_int(buf, len);
    if (len > 0) memcpy(buf + 4, data, len);
    return static_cast<int>(4 + len);
}

// Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
unsigned int parse_int(const unsigned char* buf) {
    return static_cast<unsigned int>(buf[0]) | static_cast<unsigned int>(buf[1]) << 8 |
           static_cast<unsigned int>(buf[2]) << 16 | static_cast<unsigned int>(buf[3]) << 24;
}

char* parse_str(const unsigned char* buf, int len) {
    const size_t size = len > 0 ? static_cast<size_t>(len) : 0;
    char* copy = checkedAlloc(size + 1);
    if (size > 0) memcpy(copy, buf, size);
    copy[size] = '\0';
    return copy;
}

// A failed read returns 0, which is also a valid value; only *err tells the two apart.
unsigned int get_int(TDovConnection* pcon, int* pos, int end, int* err) {
    if (*err) return 0;
    if (!fits(*pos, end, 4)) {
        *err = 1;
        debug("cant parse int\n");
        return 0;
    }
    const unsigned int value = parse_int(pcon->ibuf + *pos);
    *pos += 4;
    return value;
}

char* get_str(TDovConnection* pcon, int* pos, int end, int* err) {
    const unsigned char* src = nullptr;
    uint32_t count = 0;
    if (!readItem(pcon, pos, end, err, "cant parse str\n", &src, &count)) return nullptr;
    return parse_str(src, static_cast<int>(count));
}

char* get_utf(TDovConnection* pcon, int* pos, int end, int* err) {
    return readUtf16(pcon, pos, end, err, nullptr, nullptr);
}

// The result belongs to the caller, while txt_buf receives the undecoded UTF-16 bytes inside ibuf,
// or NULL with length 0 after a failure.
char* get_utf_2(TDovConnection* pcon, int* pos, int end, int* err, char** txt_buf, int* txt_len) {
    return readUtf16(pcon, pos, end, err, txt_buf, txt_len);
}

char* get_cp1251(TDovConnection* pcon, int* pos, int end, int* err, char** txt_buf, int* txt_len) {
    const unsigned char* src = nullptr;
    uint32_t count = 0;
    const bool ok = readItem(pcon, pos, end, err, "cant parse cp1251 str\n", &src, &count);
    reportRaw(src, count, txt_buf, txt_len);
    if (!ok) return nullptr;
    return convertPrefix([](const void* in, size_t len,
                            char* out) { return dovCp1251ToUtf8(in, len, out, nullptr); },
                         src, count, dovUtf8FromCp1251Capacity(count));
}

char* utf16_to_utf8(const char* bytes, int len) {
    const size_t inLen = len > 0 ? static_cast<size_t>(len) : 0;
    return convertPrefix(
        [](const void* in, size_t n, char* out) { return dovUtf16ToUtf8(in, n, out, nullptr); },
        bytes, inLen, dovUtf8FromUtf16Capacity(inLen));
}

char* to_utf16(const char* txt, int* len) {
    // The substituted space gives the bytes 20 00 and *len 2; *len counts bytes, not characters,
    // and leaves out the terminator.
    if (txt == nullptr || *txt == '\0') txt = " ";
    const size_t inLen = strlen(txt);
    size_t outLen = 0;
    char* out = convertPrefix(
        [](const void* in, size_t n, char* buf) {
            return dovUtf8ToUtf16(static_cast<const char*>(in), n, buf, nullptr);
        },
        txt, inLen, dovUtf16FromUtf8Capacity(inLen), &outLen);
    *len = static_cast<int>(outLen);
    return out;
}
