/*
 * Turns a compact list of records into framed packets, and builds such records. Both functions
 * rely on the same three-byte record head, so a change to its layout must be made in both.
 */
#include "packet_stream.h"

#include <algorithm>

#include "functions.h"

namespace fuzz {

namespace {

void append_u32(std::vector<unsigned char>& out, uint32_t v) {
    unsigned char bytes[4];
    pack_int(bytes, v);
    out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace

std::vector<unsigned char> packets_to_wire(const uint8_t* data, size_t size) {
    std::vector<unsigned char> wire;
    uint32_t seq = 0;
    size_t pos = 0;
    while (size - pos >= PACKET_RECORD_HEAD) {
        const uint32_t code = PACKET_CODE_BASE + data[pos];
        // A length beyond the input is cut to what is left: with a head of 00 FF 00 and 10 bytes
        // after it, len is 10, not 255.
        const size_t len =
            std::min<size_t>(data[pos + 1] | (data[pos + 2] << 8), size - pos - PACKET_RECORD_HEAD);
        pos += PACKET_RECORD_HEAD;
        append_u32(wire, ZOLM_HEADER_MAGIC);
        append_u32(wire, ZOLM_PROTO_VERSION);
        append_u32(wire, ++seq);
        append_u32(wire, code);
        append_u32(wire, uint32_t(len));
        wire.insert(wire.end(), ZOLM_HEADER_SIZE - 20, 0);
        wire.insert(wire.end(), data + pos, data + pos + len);
        pos += len;
    }
    return wire;
}

void append_packet_record(std::vector<unsigned char>& out, uint32_t code, const unsigned char* body,
                          size_t len) {
    // Only codes from 0x1000 to 0x10FF survive, as one byte is kept.
    out.push_back(static_cast<unsigned char>(code - PACKET_CODE_BASE));
    out.push_back(static_cast<unsigned char>(len & 0xFF));
    out.push_back(static_cast<unsigned char>(len >> 8));
    out.insert(out.end(), body, body + len);
}

}  // namespace fuzz
