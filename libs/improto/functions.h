// Wire encoding primitives: little-endian integers, length-prefixed strings,
// the packet header and text conversion between UTF-8, UTF-16LE and CP1251.
#pragma once

#include <cstdint>

struct TDovConnection;

constexpr uint32_t ZOLM_HEADER_MAGIC = 0xDEADBEEF;
constexpr uint32_t ZOLM_PROTO_VERSION = 0x00010012;
constexpr int ZOLM_HEADER_SIZE = 44;

struct zolm_packet_header_t {
    uint32_t magic;
    uint32_t proto;
    uint32_t seq;
    uint32_t msg;
    uint32_t dlen;
    uint32_t from;
    uint32_t fromport;
    unsigned char reserved[16];
};
static_assert(sizeof(zolm_packet_header_t) == ZOLM_HEADER_SIZE);

// Most bytes a connection's output buffer holds. While the server reads nothing
// the buffer fills up to this, and a packet that would pass it is not queued.
constexpr unsigned long DOV_OUTPUT_LIMIT = 64ul * 1024 * 1024;
// True when a packet with a body of `datalen` bytes fits in pcon's output buffer
// after what already waits there; the caller holds pcon->mutex.
bool output_has_room(const TDovConnection* pcon, unsigned long datalen);

// Writers: append to pcon's output buffer; the caller holds pcon->mutex.
void put_byte(TDovConnection* pcon, unsigned char data);
void put_int(TDovConnection* pcon, unsigned int data);
void put_buf(TDovConnection* pcon, const char* data, unsigned int len);
void put_str(TDovConnection* pcon, const char* data);
unsigned int put_hdr(TDovConnection* pcon, unsigned long msg, unsigned long datalen);

// Packers into caller-supplied memory.
int pack_int(unsigned char* buf, unsigned int data);
int pack_buf(unsigned char* buf, const char* data, unsigned int len);

// Readers over pcon->ibuf between *pos and end, sharing a sticky error flag.
unsigned int parse_int(const unsigned char* buf);
char* parse_str(const unsigned char* buf, int len);
unsigned int get_int(TDovConnection* pcon, int* pos, int end, int* err);
char* get_str(TDovConnection* pcon, int* pos, int end, int* err);
char* get_utf(TDovConnection* pcon, int* pos, int end, int* err);
char* get_utf_2(TDovConnection* pcon, int* pos, int end, int* err, char** txt_buf, int* txt_len);
char* get_cp1251(TDovConnection* pcon, int* pos, int end, int* err, char** txt_buf, int* txt_len);

// Converts len UTF-16LE bytes to a new NUL-terminated UTF-8 text, cut at the
// first invalid sequence. Caller frees (free()).
char* utf16_to_utf8(const char* bytes, int len);

// UTF-8 to UTF-16LE; NULL or "" becomes a single space. Caller frees (free()).
char* to_utf16(const char* txt, int* len);
