// Input format of fuzz_packet. Byte 0 sets how many bytes each read hands to
// the framing step (0: a full 4096-byte read, n: n * 16 bytes); byte 1 bit 0
// selects a raw stream (the rest is fed as it stands) over a packet list.
// A packet list is a sequence of records: packet code - 0x1000 (1 byte), body
// length (2 bytes, little-endian), body; the target wraps each body in a
// valid header, so the fuzzer picks code and body and framing stays in step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

constexpr uint32_t PACKET_CODE_BASE = 0x1000;
constexpr size_t PACKET_RECORD_HEAD = 3;
constexpr size_t READ_CHUNK = 4096;

enum StreamMode : uint8_t { STREAM_PACKETS = 0, STREAM_RAW = 1 };

// Bytes on the wire for a packet list (header: magic, version, seq, code,
// length, zeroes).
std::vector<unsigned char> packets_to_wire(const uint8_t* data, size_t size);

// One record of a packet list.
void append_packet_record(std::vector<unsigned char>& out, uint32_t code, const unsigned char* body,
                          size_t len);

}  // namespace fuzz
