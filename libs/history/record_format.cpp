/*
 * Turns messages into record bytes and back. To write, a caller gets the length from
 * encodedRecordSize, provides a buffer of that size and passes it to encodeRecord. To read,
 * decodeRecord walks the strings by the header's lengths, so those must have been checked first.
 * The two setters patch a single word of an encoded record, which lets a rewrite keep the other
 * bytes without decoding them.
 */
#include "record_format.h"

#include "history_internal.h"

#include <cstdlib>
#include <cstring>

namespace {

// Both offsets include the length word: id is the eighth header word, at 4 + 7 * 4 = 32, and time
// follows it.
constexpr size_t kIdOffset = 32;
constexpr size_t kTimeOffset = 36;

// Shifting gives the same bytes on any host: 0x01020304 is stored as 01 02 03 04.
void writeWord(unsigned char* p, uint32_t value) {
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}

size_t lengthOf(const char* s) {
    return s == nullptr ? 0 : strlen(s);
}

// A heap copy of `length` bytes with a terminator, or NULL for length 0.
bool copyString(const unsigned char* from, int32_t length, char** out) {
    *out = nullptr;
    // An empty string and a missing one look alike on disk, so "" comes back as NULL.
    if (length <= 0) return true;
    char* copy = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
    if (copy == nullptr) return false;
    memcpy(copy, from, static_cast<size_t>(length));
    copy[length] = '\0';
    *out = copy;
    return true;
}

unsigned char* putString(unsigned char* out, const char* s, size_t length) {
    // A null `s` has length 0 and must not reach memcpy, which requires valid pointers even for
    // zero bytes.
    if (length > 0) memcpy(out, s, length);
    return out + length;
}

}  // namespace

data_t decodeHeader(const unsigned char* record) {
    const unsigned char* h = record + kLengthWordSize;
    return data_t{readSigned(h),      readSigned(h + 4),  readSigned(h + 8),
                  readSigned(h + 12), readSigned(h + 16), readSigned(h + 20),
                  readSigned(h + 24), readWord(h + 28),   readSigned(h + 32)};
}

bool decodeRecord(const unsigned char* record, TImMessage* msg) {
    data_t h = decodeHeader(record);
    const unsigned char* p = record + kRecordPrefixSize;
    *msg = TImMessage{};
    // The strings are not in the order of their lengths in the header: phone is second here but
    // its length is fourth. With mail 3, text 5, rtf 0 and phone 2, the e-mail starts at byte 40,
    // the phone at 43 and the text at 45.
    bool ok = copyString(p, h.mail_len, &msg->email);
    p += h.mail_len;
    ok = ok && copyString(p, h.phone_len, &msg->phone);
    p += h.phone_len;
    ok = ok && copyString(p, h.text_len, &msg->text);
    p += h.text_len;
    ok = ok && copyString(p, h.rtf_len, &msg->rtf);
    // A failed copy stops the later ones, and the strings already copied are released here.
    if (!ok) {
        freeMessageStrings(msg);
        return false;
    }
    msg->background = h.background;
    msg->flags = h.flags;
    msg->dir = static_cast<TImDirection>(h.dir);
    msg->id = h.id;
    msg->time = h.time;
    return true;
}

uint64_t encodedRecordSize(const TImMessage* msg) {
    uint64_t strings = uint64_t{lengthOf(msg->email)} + lengthOf(msg->phone) + lengthOf(msg->text) +
                       lengthOf(msg->rtf);
    // The length word does not count itself, so the strings may take up to 2147483647 - 36 =
    // 2147483611 bytes.
    if (kHeaderSize + strings > INT32_MAX) return 0;
    return kRecordPrefixSize + strings;
}

void encodeRecord(const TImMessage* msg, uint32_t id, int32_t time, unsigned char* out) {
    size_t mail = lengthOf(msg->email), phone = lengthOf(msg->phone);
    size_t text = lengthOf(msg->text), rtf = lengthOf(msg->rtf);
    // These casts lose nothing only if encodedRecordSize gave a nonzero size for the same message.
    uint32_t words[] = {static_cast<uint32_t>(kHeaderSize + mail + phone + text + rtf),
                        static_cast<uint32_t>(mail),
                        static_cast<uint32_t>(text),
                        static_cast<uint32_t>(rtf),
                        static_cast<uint32_t>(phone),
                        static_cast<uint32_t>(msg->background),
                        static_cast<uint32_t>(msg->flags),
                        static_cast<uint32_t>(msg->dir),
                        id,
                        static_cast<uint32_t>(time)};
    for (uint32_t word : words) {
        writeWord(out, word);
        out += 4;
    }
    out = putString(out, msg->email, mail);
    out = putString(out, msg->phone, phone);
    out = putString(out, msg->text, text);
    putString(out, msg->rtf, rtf);
}

void setRecordId(unsigned char* record, uint32_t id) {
    writeWord(record + kIdOffset, id);
}

void setRecordTime(unsigned char* record, int32_t time) {
    writeWord(record + kTimeOffset, static_cast<uint32_t>(time));
}
