// Test helpers for the packet decoders and request writers: a builder of wire
// bodies written independently of the core's encoders, a splitter of the
// packets a connection queued in obuf, and a connection record that owns its
// buffers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "connection_record.h"

namespace wire {

using Bytes = std::vector<unsigned char>;

// Builds a body item by item, little-endian, length-prefixed.
class Body {
  public:
    Body& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    Body& raw(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    Body& raw(const std::string& s) { return raw(Bytes(s.begin(), s.end())); }
    Body& lps(const Bytes& b) { return u32(static_cast<uint32_t>(b.size())).raw(b); }
    Body& str(const std::string& s) { return lps(Bytes(s.begin(), s.end())); }
    Body& utf16(const std::u16string& s) { return lps(utf16Bytes(s)); }

    static Bytes utf16Bytes(const std::u16string& s) {
        Bytes out;
        for (char16_t c : s) {
            out.push_back(static_cast<unsigned char>(c & 0xFF));
            out.push_back(static_cast<unsigned char>(c >> 8));
        }
        return out;
    }

    Bytes bytes;
};

// RFC 4648 base64 without line breaks.
inline std::string base64(const Bytes& in) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        const uint32_t n = (uint32_t{in[i]} << 16) |
                           (i + 1 < in.size() ? uint32_t{in[i + 1]} << 8 : 0) |
                           (i + 2 < in.size() ? uint32_t{in[i + 2]} : 0);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < in.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

inline uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// One packet as written to the output buffer.
struct Packet {
    uint32_t magic, proto, seq, msg, dlen;
    Bytes header;
    Bytes body;
};

// Splits bytes into packets by their 44-byte headers; a trailing partial
// packet is returned with the bytes that are there.
inline std::vector<Packet> splitPackets(const unsigned char* data, int size) {
    std::vector<Packet> packets;
    int pos = 0;
    while (size - pos >= 44) {
        const unsigned char* h = data + pos;
        Packet p{le32(h),      le32(h + 4),      le32(h + 8), le32(h + 12),
                 le32(h + 16), Bytes(h, h + 44), {}};
        pos += 44;
        const int take = std::min<int>(static_cast<int>(p.dlen), size - pos);
        p.body.assign(data + pos, data + pos + take);
        pos += take;
        packets.push_back(std::move(p));
    }
    return packets;
}

// A connection record outside the connection table, owning its buffers.
struct TestConnection {
    TDovConnection con;
    Bytes input;

    ~TestConnection() { free(con.obuf); }
    // Makes `body` the input buffer; returns its end offset.
    int feed(const Bytes& body) {
        input = body;
        con.ibuf = input.data();
        con.isize = con.ipos = static_cast<int>(input.size());
        return con.ipos;
    }
    std::vector<Packet> queued() const { return splitPackets(con.obuf, con.opos); }
};

}  // namespace wire
