// Little-endian writer and bounds-checked reader for packet bodies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

using Bytes = std::vector<uint8_t>;

// Appends u32 values (low byte first), length-prefixed strings and raw bytes.
class ByteWriter {
  public:
    ByteWriter& u32(uint32_t value);
    ByteWriter& lps(std::string_view bytes);
    ByteWriter& lps(const Bytes& bytes);
    ByteWriter& raw(std::string_view bytes);
    ByteWriter& raw(const Bytes& bytes);

    const Bytes& bytes() const { return out_; }
    Bytes take() { return std::move(out_); }

  private:
    Bytes out_;
};

// Reads a body front to back. The first read past the end sets a sticky
// failure flag; every read after it returns 0 or an empty string.
class ByteReader {
  public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const Bytes& bytes) : ByteReader(bytes.data(), bytes.size()) {}

    uint32_t u32();
    std::string lps();
    std::string raw(size_t count);

    bool failed() const { return failed_; }
    size_t remaining() const { return failed_ ? 0 : size_ - pos_; }

  private:
    bool take(size_t count);

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

uint32_t load_u32(const uint8_t* p);

}  // namespace devserver
