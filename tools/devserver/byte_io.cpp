/*
 * Turns numbers and strings into packet bytes and back. Length-prefixed strings are built from u32
 * and raw on both sides, and each read passes through take before the position moves.
 */
#include "byte_io.h"

namespace devserver {

// 0x01020304 is stored as 04 03 02 01.
ByteWriter& ByteWriter::u32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out_.push_back(uint8_t(value >> shift));
    return *this;
}

ByteWriter& ByteWriter::lps(std::string_view bytes) {
    u32(uint32_t(bytes.size()));
    return raw(bytes);
}

ByteWriter& ByteWriter::lps(const Bytes& bytes) {
    u32(uint32_t(bytes.size()));
    return raw(bytes);
}

ByteWriter& ByteWriter::raw(std::string_view bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteWriter& ByteWriter::raw(const Bytes& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
}

uint32_t load_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Comparing with size_ - pos_ cannot wrap, because pos_ never passes size_; pos_ + count could
// overflow for a huge count.
bool ByteReader::take(size_t count) {
    if (failed_ || size_ - pos_ < count) {
        failed_ = true;
        return false;
    }
    return true;
}

uint32_t ByteReader::u32() {
    if (!take(4)) return 0;
    uint32_t value = load_u32(data_ + pos_);
    pos_ += 4;
    return value;
}

// If the length itself cannot be read, count is 0, but raw still fails through the sticky flag.
std::string ByteReader::lps() {
    uint32_t count = u32();
    return raw(count);
}

std::string ByteReader::raw(size_t count) {
    if (!take(count)) return {};
    std::string out(reinterpret_cast<const char*>(data_ + pos_), count);
    pos_ += count;
    return out;
}

}  // namespace devserver
