/*
 * Converts rich text to and from its packed wire item, and plain text to RTF. Packing lays out a
 * binary block, deflates it and encodes the result as base64; unpacking undoes these steps in
 * reverse order and gives up at the first one that fails. The functions share no state.
 */
#include "rich_text.h"

#include <zlib.h>

#include "byte_io.h"
#include "text_codec.h"

namespace devserver {
namespace {

constexpr size_t kMaxUnpacked = 4 * 1024 * 1024;

std::optional<std::string> inflate_all(std::string_view packed) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    zs.avail_in = uInt(packed.size());
    std::string out;
    char chunk[16384];
    int rc = Z_OK;
    // The size is tested between chunks, so out can pass the limit by up to one chunk; the test
    // after the loop turns that into a failure. Input that ends early never reaches Z_STREAM_END
    // and fails there too.
    while (rc == Z_OK && out.size() <= kMaxUnpacked) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - zs.avail_out);
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || out.size() > kMaxUnpacked) return std::nullopt;
    return out;
}

}  // namespace

std::string pack_rich_text(const RichText& text) {
    ByteWriter block;
    // The 4 is the length prefix of the colour that follows it.
    block.u32(2).lps(text.rtf).u32(4).u32(text.background);
    const Bytes& raw = block.bytes();
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, raw.data(), uLong(raw.size()),
                  9) != Z_OK)
        return {};
    // compress2 has replaced the upper bound in size with the real length; without the cut,
    // padding zeros would be encoded too.
    packed.resize(size);
    return base64_encode(packed);
}

std::optional<RichText> unpack_rich_text(std::string_view item) {
    std::optional<std::string> unpacked = inflate_all(base64_decode(item));
    if (!unpacked) return std::nullopt;
    const std::string& block = *unpacked;
    ByteReader in(reinterpret_cast<const uint8_t*>(block.data()), block.size());
    uint32_t parts = in.u32();
    RichText text;
    text.rtf = in.lps();
    uint32_t back_size = in.u32();
    // More than two parts are accepted, and what follows the colour is left unread.
    if (parts < 2 || back_size != 4) return std::nullopt;
    text.background = in.u32();
    if (in.failed()) return std::nullopt;
    return text;
}

std::string rtf_document(std::string_view utf8_text) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0\\fs24 ";
    std::string utf16 = utf8_to_utf16le(utf8_text);
    for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
        int unit = uint8_t(utf16[i]) | uint8_t(utf16[i + 1]) << 8;
        if (unit == '\\' || unit == '{' || unit == '}') {
            out.push_back('\\');
            out.push_back(char(unit));
        } else if (unit == '\n') {
            out += "\\par ";
        } else if (unit >= 0x20 && unit < 0x80) {
            out.push_back(char(unit));
        } else if (unit >= 0x80) {
            // RTF takes a signed 16-bit number here: U+20AC gives 8364, but U+FF01 gives 65281 -
            // 65536 = -255. The "?" is what readers without Unicode support show. A character
            // beyond U+FFFF becomes two escapes, one per surrogate.
            out += "\\u" + std::to_string(int16_t(unit)) + "?";
        }
    }
    return out + "}";
}

}  // namespace devserver
