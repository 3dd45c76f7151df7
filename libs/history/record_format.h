// The on-disk record of a history file: encoding, decoding and the checks
// that every record read from disk passes before any of its lengths is used.
// No I/O here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imhistory.h"

constexpr size_t kLengthWordSize = 4;
constexpr size_t kHeaderSize = 36;  // the nine words of data_t
constexpr size_t kRecordPrefixSize = kLengthWordSize + kHeaderSize;

// The record header, in file order.
struct data_t {
    int32_t mail_len;
    int32_t text_len;
    int32_t rtf_len;
    int32_t phone_len;
    int32_t background;
    int32_t flags;
    int32_t dir;
    uint32_t id;
    int32_t time;
};

inline uint32_t readWord(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline int32_t readSigned(const unsigned char* p) {
    return static_cast<int32_t>(readWord(p));
}

// Size of the whole record at `record` (length word included) when its length
// word agrees with the header's string lengths, every length is non-negative
// and the record fits in the `available` bytes from its start; 0 otherwise.
// Reads kRecordPrefixSize bytes, and only when `available` holds them. Inline:
// opening a file runs it once per record.
inline uint64_t checkedRecordSize(const unsigned char* record, uint64_t available) {
    if (available < kRecordPrefixSize) return 0;
    int64_t length = readSigned(record);
    int64_t mail = readSigned(record + 4), text = readSigned(record + 8);
    int64_t rtf = readSigned(record + 12), phone = readSigned(record + 16);
    if ((mail | text | rtf | phone) < 0) return 0;
    if (length != int64_t{kHeaderSize} + mail + text + rtf + phone) return 0;
    uint64_t size = kLengthWordSize + static_cast<uint64_t>(length);
    return size <= available ? size : 0;
}

// The header of a record (kRecordPrefixSize bytes at `record`).
data_t decodeHeader(const unsigned char* record);

// Fills `msg` from a record that passed checkedRecordSize. Strings of length 0
// stay NULL. False when memory runs out; `msg` then holds no strings.
bool decodeRecord(const unsigned char* record, TImMessage* msg);

// Size of the record that stores `msg`, or 0 when it is too long for the
// format's signed 32-bit length word.
uint64_t encodedRecordSize(const TImMessage* msg);
// Writes the record for `msg` (encodedRecordSize bytes) into `out`.
void encodeRecord(const TImMessage* msg, uint32_t id, int32_t time, unsigned char* out);

// Changes the id or time word of a record in place.
void setRecordId(unsigned char* record, uint32_t id);
void setRecordTime(unsigned char* record, int32_t time);
