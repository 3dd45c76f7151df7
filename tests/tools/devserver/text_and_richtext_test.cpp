// Text forms, the packed rich-text item and the stored-message text.
#include <gtest/gtest.h>
#include <zlib.h>

#include "golden.h"
#include "offline_mime.h"
#include "rich_text.h"
#include "text_codec.h"

namespace {

using namespace devserver;
using golden::bytes;

TEST(DevserverText, Utf16BothWays) {
    struct Case {
        const char* utf8;
        const char* utf16;
    };
    // The smiley is U+1F600. Less 0x10000 that is 0xF600, which splits into the surrogates D83D
    // and DE00, stored low byte first as 3d d8 00 de.
    const Case cases[] = {
        {"ab", "61 00 62 00"},
        {"\xd0\x96", "16 04"},                // Cyrillic capital zhe
        {"\xf0\x9f\x98\x80", "3d d8 00 de"},  // a smiley outside the BMP
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(golden::hex(utf8_to_utf16le(c.utf8)), golden::norm(c.utf16)) << c.utf8;
        EXPECT_EQ(utf16le_to_utf8(bytes(c.utf16)), c.utf8);
    }
    EXPECT_EQ(utf16le_to_utf8(bytes("61 00 62")), "a");           // odd trailing byte
    // Decoding ends at the broken pair, so the "b" after it is lost too.
    EXPECT_EQ(utf16le_to_utf8(bytes("61 00 3d d8 62 00")), "a");  // unpaired surrogate
    // A byte that is not valid UTF-8 becomes the replacement character U+FFFD and does not make
    // the call fail.
    EXPECT_EQ(golden::hex(utf8_to_utf16le("\xff")), "fd ff");     // invalid UTF-8
}

TEST(DevserverText, Base64AndHex) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64_encode(plain), encoded);
        EXPECT_EQ(base64_decode(encoded), plain);
    }
    // Line breaks inside the data are skipped, and the next check shows that missing padding is
    // accepted as well.
    EXPECT_EQ(base64_decode("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(base64_decode("Zm8"), "fo");
    // Spaces and letter case do not matter to the hex reader, but an odd number of digits or a
    // character that is no digit gives an empty result.
    EXPECT_EQ(hex_decode("ef be AD de").value_or("?"), bytes("ef be ad de"));
    EXPECT_FALSE(hex_decode("abc"));
    EXPECT_FALSE(hex_decode("zz"));
}

TEST(DevserverRichText, PackedBlockLayout) {
    std::string item = pack_rich_text({"abc", 0x00FF00FF});
    std::string packed = base64_decode(item);
    std::string block(64, '\0');
    // Tells uncompress how much room there is and receives the real length, here 19 of the 64
    // bytes.
    uLongf size = block.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(block.data()), &size,
                         reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
              Z_OK);
    block.resize(size);
    // A count of 2, then two items with their lengths: the three bytes of text and the four-byte
    // background colour.
    EXPECT_EQ(golden::hex(block),
              golden::norm("02 00 00 00 03 00 00 00 61 62 63 04 00 00 00 ff 00 ff 00"));
    auto back = unpack_rich_text(item);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rtf, "abc");
    EXPECT_EQ(back->background, 0x00FF00FFu);
    // Valid base64 whose content cannot be unpacked yields an empty result.
    EXPECT_FALSE(unpack_rich_text("bm90IHpsaWI="));  // "not zlib"
}

TEST(DevserverRichText, RtfDocumentEscapes) {
    std::string rtf = rtf_document("a{b}\\ \xd0\x96");
    // Braces and backslashes are RTF syntax and need a backslash. The letter U+0416 is written in
    // decimal, 1046, and the "?" is what readers without Unicode support show.
    EXPECT_NE(rtf.find("a\\{b\\}\\\\ \\u1046?"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
}

TEST(DevserverOfflineMime, StoredMessageText) {
    // The line break at the end of the item must not reach the output, where it would add an empty
    // line before the closing boundary.
    StoredMessage m{"a@b", "Mon, 01 Jan 2024 10:00:00 +0000", 0x80, std::string("h\0i\0", 4),
                    "QQ==\r\n"};
    EXPECT_EQ(offline_mime(m, "XYZ"),
              "From: a@b\n"
              "Date: Mon, 01 Jan 2024 10:00:00 +0000\n"
              "MIME-Version: 1.0\n"
              "Content-Type: multipart/alternative; boundary=XYZ\n"
              "X-ZOLM-Version: 1.7\n"
              "X-ZOLM-Flags: 00000080\n"
              "\n"
              "--XYZ\n"
              "Content-Type: text/plain; charset=UTF-16LE\n"
              "Content-Transfer-Encoding: base64\n"
              "aABpAA==\n"
              "--XYZ\n"
              "Content-Type: application/x-zolm-rtf\n"
              "Content-Transfer-Encoding: base64\n"
              "QQ==\n"
              "--XYZ--\n");
    // The rich-text part depends on the item being there: the flags are still 0x80, yet the part
    // is gone.
    m.rtf_item.clear();
    EXPECT_EQ(offline_mime(m, "XYZ").find("x-zolm-rtf"), std::string::npos);
}

}  // namespace
