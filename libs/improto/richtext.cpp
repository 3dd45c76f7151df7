#include "richtext_pack.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base64.h"
#include "connection_record.h"
#include "diag.h"
#include "functions.h"

namespace {

// Packed block: part count, RTF length, RTF bytes, background length, colour.
constexpr uint32_t RTF_PART_COUNT = 2;
constexpr uint32_t RTF_BACKGROUND_LEN = 4;
constexpr int RTF_BLOCK_OVERHEAD = 16;

// Scratch buffers of the decoding thread, kept between messages; one grown
// by a large block is let go.
thread_local std::vector<unsigned char> packed_scratch;
thread_local std::vector<unsigned char> block_scratch;
constexpr size_t SCRATCH_KEPT = 64 * 1024;

void release_if_large(std::vector<unsigned char>& scratch) {
    if (scratch.capacity() > SCRATCH_KEPT) std::vector<unsigned char>().swap(scratch);
}

// One inflater per decoding thread, reset for every block: setting one up
// (state and window) costs more than inflating a message.
struct Inflater {
    z_stream zs{};
    bool ready = false;
    Inflater() { ready = inflateInit(&zs) == Z_OK; }
    ~Inflater() {
        if (ready) inflateEnd(&zs);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

// Inflates insize bytes into out (at most DOV_RTF_MAX_INFLATED bytes). The
// buffer starts at eight times the input and grows by that step; inflating
// goes on while the buffer is full, since zlib may still hold output.
bool inflate_block(unsigned char* inbuf, int insize, std::vector<unsigned char>& out) {
    const size_t ceiling = size_t(DOV_RTF_MAX_INFLATED) + 1;  // one more byte detects "too large"
    const size_t step = std::min(size_t(insize) * 8, ceiling);
    out.resize(step);
    debug("insize=%d outsize=%d\n", insize, int(step));

    thread_local Inflater inflater;
    if (!inflater.ready || inflateReset(&inflater.zs) != Z_OK) return false;
    z_stream& zs = inflater.zs;
    zs.next_in = inbuf;
    zs.avail_in = uInt(insize);
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    bool ok = true;
    for (;;) {
        if (zs.avail_out == 0) {
            if (out.size() >= ceiling) break;
            const size_t used = out.size();
            out.resize(std::min(used + step, ceiling));
            zs.next_out = out.data() + used;
            zs.avail_out = uInt(out.size() - used);
        }
        const int res = inflate(&zs, Z_SYNC_FLUSH);
        if (res == Z_STREAM_END) break;
        // All input consumed and nothing left inside zlib: a stream without
        // its checksum ends here with the data it had.
        if (res == Z_BUF_ERROR && zs.avail_in == 0) break;
        if (res != Z_OK) {
            debug("cant uzip rtf: res=%d avail_out=%d\n", res, int(zs.avail_out));
            ok = false;
            break;
        }
        if (zs.avail_in == 0 && zs.avail_out > 0) break;
    }
    debug("len=%ld zlen=%d avail=%d\n", long(zs.total_out), insize, int(zs.avail_in));
    if (ok && zs.total_out >= ceiling) {
        debug("cant uzip rtf: data is too large\n");
        ok = false;
    }
    out.resize(zs.total_out);
    return ok;
}

// Reads the two parts of an inflated block into prtf: 1 when filled.
int read_block(const std::vector<unsigned char>& block, TDovRTF* prtf) {
    // All offsets in 64 bits: the lengths come from the sender.
    const uint64_t total = block.size();
    if (total <= 7) {
        debug("cant parse rtf: data is too short\n");
        return 0;
    }
    if (parse_int(block.data()) < RTF_PART_COUNT) {
        debug("cant parse rtf: no rtf\n");
        return 0;
    }
    const uint64_t rtfLen = parse_int(block.data() + 4);
    debug("rtflen=%d\n", int(rtfLen));
    if (total < rtfLen + 8) {
        debug("cant parse rtf: no rtf data\n");
        return 0;
    }
    if (total < rtfLen + 12) {
        debug("cant parse rtf: data is too short (no backgrond)\n");
        return 0;
    }
    const uint64_t backLen = parse_int(block.data() + 8 + rtfLen);
    if (total < rtfLen + 12 + backLen) {
        debug("cant parse rtf: no background data\n");
        return 0;
    }

    auto* text = static_cast<char*>(malloc(rtfLen + 1));
    memcpy(text, block.data() + 8, rtfLen);
    text[rtfLen] = '\0';
    prtf->text = text;
    prtf->back = backLen >= 4 ? parse_int(block.data() + 12 + rtfLen) : DOV_RTF_NO_BACKGROUND;
    return 1;
}

}  // namespace

char* pack_rtf(const TDovRTF* rtf) {
    if (rtf == nullptr || rtf->text == nullptr) return nullptr;
    const size_t textLen = strlen(rtf->text);
    // base64_encode counts in int: keep every size below that range.
    if (textLen > size_t(INT_MAX / 2)) return nullptr;
    const uint32_t rtfLen = uint32_t(textLen);

    std::vector<unsigned char> block(rtfLen + RTF_BLOCK_OVERHEAD);
    unsigned char* p = block.data();
    p += pack_int(p, RTF_PART_COUNT);
    p += pack_int(p, rtfLen);
    memcpy(p, rtf->text, rtfLen);
    p += rtfLen;
    p += pack_int(p, RTF_BACKGROUND_LEN);
    pack_int(p, rtf->back);

    uLongf zlen = compressBound(uLong(block.size()));
    std::vector<unsigned char> zbuf(zlen);
    const int res = compress2(zbuf.data(), &zlen, block.data(), uLong(block.size()), 9);
    if (res != Z_OK || zlen > uLongf(INT_MAX / 2)) {
        debug("res=%d, len=%d zlen=%ld\n", res, int(block.size()), long(zlen));
        return nullptr;
    }

    const int outsize = int((4 * zlen + 12) / 3 + 4);
    auto* out = static_cast<char*>(malloc(size_t(outsize)));
    const int need =
        base64_encode(zbuf.data(), int(zlen), reinterpret_cast<unsigned char*>(out), outsize, 0);
    if (need >= outsize) {
        free(out);
        return nullptr;
    }
    out[need] = '\0';
    // The packed text is the message itself: only its size goes to the sink.
    debug("send b64: %d bytes\n", need);
    return out;
}

int get_rtf(TDovConnection* pcon, int* pos, int end, int* err, TDovRTF* prtf, char** rtf_buf,
            int* rtf_len) {
    prtf->text = nullptr;
    prtf->back = DOV_RTF_NO_BACKGROUND;
    const int64_t start = *pos;
    if (*err != 0 || start < 0 || start + 4 > end) {
        *err = 1;
        debug("cant parse rtf: no data\n");
        return 0;
    }
    const uint32_t itemLen = parse_int(pcon->ibuf + start);
    *pos += 4;
    if (start + 4 + int64_t(itemLen) > end) {
        *err = 1;
        debug("cant parse rtf: no data\n");
        return 0;
    }
    unsigned char* item = pcon->ibuf + start + 4;
    *rtf_buf = reinterpret_cast<char*>(item);
    *rtf_len = int(itemLen);
    *pos += int(itemLen);

    // Base64 never decodes to more bytes than it has characters.
    std::vector<unsigned char>& packed = packed_scratch;
    packed.resize(std::max<uint32_t>(itemLen, 1));
    const int packedLen = base64_decode(item, int(itemLen), packed.data(), int(packed.size()));
    const int result = __get_rtf(packed.data(), std::min(packedLen, int(packed.size())), prtf);
    release_if_large(packed);
    return result;
}

int __get_rtf(unsigned char* inbuf, int insize, TDovRTF* prtf) {
    if (inbuf == nullptr || insize <= 0) {
        debug("cant parse rtf: data is too short\n");
        return 0;
    }
    std::vector<unsigned char>& block = block_scratch;
    const int result = inflate_block(inbuf, insize, block) ? read_block(block, prtf) : 0;
    release_if_large(block);
    return result;
}
