/*
 * Checks rich text in both directions: packing a record into base64 of a zlib stream, and
 * unpacking such a stream or a length-prefixed item from a connection's input buffer. Helpers
 * build the plain block by hand and call zlib and base64 directly, so tests can state exact bytes
 * and damage one layer at a time. Damage inside an item yields no text but lets the packet
 * continue, whereas an item that overruns its bounds sets the packet's error flag. Unpacked text
 * is allocated for the caller, so each fixture or test has to free it.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base64.h"
#include "connection_record.h"
#include "richtext_pack.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Shifting writes the low byte first whatever the host's byte order: 0x00FF8040 becomes 40 80 FF
// 00.
void append_u32(Bytes& out, uint32_t v) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

// The uncompressed block: part count, RTF length and bytes, background part.
Bytes block(uint32_t parts, const std::string& text, uint32_t backLen, const Bytes& back) {
    // The background length is passed apart from its bytes so that a test can declare a length the
    // block does not hold. The RTF length is taken from the text, so a wrong one has to be patched
    // in afterwards.
    Bytes out;
    append_u32(out, parts);
    append_u32(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    append_u32(out, backLen);
    out.insert(out.end(), back.begin(), back.end());
    return out;
}

Bytes colour(uint32_t c) {
    Bytes out;
    append_u32(out, c);
    return out;
}

// compressBound gives the worst-case size, and compress2 then overwrites len with the real one, to
// which the buffer is cut. Level 9 matches pack_rtf, which allows streams to be compared byte for
// byte.
Bytes deflate9(const Bytes& in) {
    uLongf len = compressBound(uLong(in.size()));
    Bytes out(len);
    EXPECT_EQ(compress2(out.data(), &len, in.data(), uLong(in.size()), 9), Z_OK);
    out.resize(len);
    return out;
}

// The expected size is only a capacity and may be generous. If it were too small, uncompress would
// report an error instead of Z_OK.
Bytes inflate_all(const Bytes& in, size_t expected) {
    Bytes out(expected);
    uLongf len = uLongf(out.size());
    EXPECT_EQ(uncompress(out.data(), &len, in.data(), uLong(in.size())), Z_OK);
    out.resize(len);
    return out;
}

// Decoded data is never longer than its base64 text, so the text length is enough room.
Bytes base64_bytes(const char* text) {
    Bytes out(strlen(text));
    const int n = base64_decode(reinterpret_cast<const unsigned char*>(text), int(strlen(text)),
                                out.data(), int(out.size()));
    out.resize(size_t(n));
    return out;
}

// Base64 grows data by about a third, so twice the size plus 8 leaves room even for tiny inputs:
// 26 bytes need 36 characters and get 60. The final 0 asks for output without line breaks.
std::string base64_text(const Bytes& in) {
    std::string out(in.size() * 2 + 8, '\0');
    const int n = base64_encode(in.data(), int(in.size()),
                                reinterpret_cast<unsigned char*>(out.data()), int(out.size()), 0);
    out.resize(size_t(n));
    return out;
}

// Unpacks compressed bytes; the record starts as a decoder would leave it.
struct Unpacked {
    // 1 when a text was unpacked, 0 when the data was rejected.
    int result;
    TDovRTF rtf;
    // Stands in for a null text, because building a std::string from a null pointer is undefined.
    // A failed unpack then shows up as a readable mismatch.
    std::string text() const { return rtf.text ? rtf.text : "<null>"; }
};

// Takes a copy because __get_rtf wants a writable pointer. Whoever calls this owns the text in the
// result, and copies of the result share that one pointer.
Unpacked unpack(Bytes z) {
    Unpacked u{0, {nullptr, DOV_RTF_NO_BACKGROUND}};
    u.result = __get_rtf(z.data(), int(z.size()), &u.rtf);
    return u;
}

// Keeps every result until the test ends and frees the texts then. The copy that run() returns
// points to the same text, so a test may read it but must not free it.
class RichTextUnpack : public ::testing::Test {
  protected:
    Unpacked run(Bytes z) {
        results_.push_back(unpack(std::move(z)));
        return results_.back();
    }
    void TearDown() override {
        for (auto& u : results_) free(u.rtf.text);
    }

  private:
    std::vector<Unpacked> results_;
};

// Only a missing record or a missing text gives null. An empty text is still packed, as the round
// trip below shows.
TEST(RichTextPack, NothingToPackGivesNull) {
    EXPECT_EQ(pack_rtf(nullptr), nullptr);
    TDovRTF noText{nullptr, 0x123456};
    EXPECT_EQ(pack_rtf(&noText), nullptr);
}

TEST(RichTextPack, BlockLayoutAndLevel9Stream) {
    char text[] = "{\\rtf1 hi}";
    TDovRTF rtf{text, 0x00FF8040};
    char* packed = pack_rtf(&rtf);
    ASSERT_NE(packed, nullptr);
    const Bytes expectedBlock = block(2, text, 4, colour(0x00FF8040));
    // The 16 bytes are four 32-bit fields: part count, RTF length, background length and
    // background colour. With the 10 characters of text the block has 26 bytes.
    ASSERT_EQ(expectedBlock.size(), strlen(text) + 16);
    // The exact stream compress2 makes at level 9, base64 without line breaks.
    EXPECT_EQ(std::string(packed), base64_text(deflate9(expectedBlock)));
    EXPECT_EQ(strchr(packed, '\n'), nullptr);
    // Goes back from the packed string to the block, so that a fault in the layout can be told
    // from a difference in compression.
    const Bytes z = base64_bytes(packed);
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], 0xDA);  // zlib header of the best-compression level
    EXPECT_EQ(inflate_all(z, 1024), expectedBlock);
    free(packed);
}

TEST(RichTextPack, RoundTrip) {
    const std::string longText(100000, 'a');  // inflates far beyond 8 x its packed size
    struct Case {
        std::string text;
        uint32_t back;
    } cases[] = {
        {"{\\rtf1\\ansi hello}", 0},
        {"{\\rtf1 x}", 0x00112233},
        {"{\\rtf1 x}", DOV_RTF_NO_BACKGROUND},
        {"", 0x00FFFFFF},
        {longText, 0x00010203},
    };
    for (const auto& c : cases) {
        // The record needs a writable pointer, and the copy keeps the case itself constant.
        std::string copy = c.text;
        TDovRTF in{copy.data(), c.back};
        char* packed = pack_rtf(&in);
        ASSERT_NE(packed, nullptr) << c.text.size();
        TDovRTF out{nullptr, DOV_RTF_NO_BACKGROUND};
        Bytes z = base64_bytes(packed);
        ASSERT_EQ(__get_rtf(z.data(), int(z.size()), &out), 1) << c.text.size();
        // Relies on a non-null text even for the empty case: a successful unpack of zero
        // characters gives an empty string, not null.
        EXPECT_EQ(std::string(out.text), c.text);
        EXPECT_EQ(out.back, c.back);
        free(out.text);
        free(packed);
    }
}

// Every block is deflated correctly, so the rejection must come from the length checks on the
// inflated data. A failure has to leave both fields as unpack() set them, including when the text
// was readable and only the background was bad.
TEST_F(RichTextUnpack, DamagedBlocksLeaveTheRecordUntouched) {
    struct Case {
        const char* what;
        Bytes plain;
    } cases[] = {
        {"seven bytes", Bytes{2, 0, 0, 0, 5, 0, 0}},
        {"one part only", block(1, "{\\rtf1 x}", 4, colour(7))},
        {"no parts", block(0, "{\\rtf1 x}", 4, colour(7))},
        {"rtf longer than the block",
         [] {
             // The text starts at offset 8, and 8 + 0xFFFFFFF9 is 1 in 32-bit arithmetic. A bounds
             // check that adds the two would pass, so the length has to be compared with the bytes
             // that remain.
             Bytes b = block(2, "abc", 4, colour(7));
             b[4] = 0xF9, b[5] = 0xFF, b[6] = 0xFF, b[7] = 0xFF;  // wraps in 32 bits
             return b;
         }()},
        {"no background length", Bytes{2, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 4, 0}},
        {"background longer than the block", block(2, "abc", 0xFFFFFFFC, colour(7))},
        {"background cut", block(2, "abc", 4, Bytes{1, 2})},
    };
    for (const auto& c : cases) {
        const Unpacked u = run(deflate9(c.plain));
        EXPECT_EQ(u.result, 0) << c.what;
        EXPECT_EQ(u.rtf.text, nullptr) << c.what;
        EXPECT_EQ(u.rtf.back, DOV_RTF_NO_BACKGROUND) << c.what;
    }
}

TEST_F(RichTextUnpack, ShortBackgroundAndExtraParts) {
    // A background of two bytes that are really there is not damage. The text is accepted, but a
    // colour needs four bytes, so the record keeps DOV_RTF_NO_BACKGROUND.
    const Unpacked shortBack = run(deflate9(block(2, "abc", 2, Bytes{9, 9})));
    EXPECT_EQ(shortBack.result, 1);
    EXPECT_EQ(shortBack.text(), "abc");
    EXPECT_EQ(shortBack.rtf.back, DOV_RTF_NO_BACKGROUND);

    // A part count above 2 is accepted as well, and the bytes after the background are ignored.
    Bytes three = block(3, "abc", 4, colour(0x00445566));
    append_u32(three, 2);
    three.push_back('z'), three.push_back('z');
    const Unpacked extra = run(deflate9(three));
    EXPECT_EQ(extra.result, 1);
    EXPECT_EQ(extra.text(), "abc");
    EXPECT_EQ(extra.rtf.back, 0x00445566u);
}

TEST_F(RichTextUnpack, DamagedStreams) {
    const Bytes good = deflate9(block(2, std::string(300, 'q') + "end", 4, colour(5)));
    // A zlib stream ends with a four-byte checksum. Leaving it out is tolerated once all the data
    // has arrived, while the "bad checksum" case below, with one bit changed, is refused.
    Bytes noChecksum(good.begin(), good.end() - 4);
    const Unpacked cutChecksum = run(noChecksum);
    EXPECT_EQ(cutChecksum.result, 1) << "all data bytes are present";
    EXPECT_EQ(cutChecksum.text(), std::string(300, 'q') + "end");

    struct Case {
        const char* what;
        Bytes z;
    } cases[] = {
        {"cut inside the data", Bytes(good.begin(), good.begin() + long(good.size() / 2))},
        {"header only", Bytes(good.begin(), good.begin() + 2)},
        {"not a zlib stream", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"flipped byte",
         [&] {
             Bytes b = good;
             b[b.size() / 2] ^= 0x55;
             return b;
         }()},
        {"bad checksum",
         [&] {
             Bytes b = good;
             b.back() ^= 1;
             return b;
         }()},
        {"empty", Bytes{}},
    };
    // In each of these cases the block never becomes complete and verified, so no partial text may
    // be handed out.
    for (const auto& c : cases) {
        const Unpacked u = run(c.z);
        EXPECT_EQ(u.result, 0) << c.what;
        EXPECT_EQ(u.rtf.text, nullptr) << c.what;
    }
}

// The limit applies to the whole inflated block, not to the text. The four fixed fields take 16
// bytes, so a text of limit - 16 fills the block exactly and passes, and one character more is
// refused outright instead of being truncated.
TEST_F(RichTextUnpack, InflatedSizeIsCappedAt4MiB) {
    const size_t limit = size_t(DOV_RTF_MAX_INFLATED);
    const Unpacked atLimit = run(deflate9(block(2, std::string(limit - 16, 'r'), 4, colour(1))));
    EXPECT_EQ(atLimit.result, 1);
    EXPECT_EQ(strlen(atLimit.rtf.text), limit - 16);
    const Unpacked overLimit = run(deflate9(block(2, std::string(limit - 15, 'r'), 4, colour(1))));
    EXPECT_EQ(overLimit.result, 0);
    EXPECT_EQ(overLimit.rtf.text, nullptr);
}

// Among these lengths some fill the output buffer just as the last input is
// consumed while zlib still holds output: the end of the text must not be
// lost, with or without the stream's checksum.
TEST(RichTextUnpackLengths, FullOutputBufferKeepsTheEnd) {
    for (size_t n = 0; n < 2000; ++n) {
        // The run of 300 equal letters packs into very few input bytes, so zlib can still owe a
        // lot of output when its input is used up.
        for (size_t run : {0, 300}) {
            std::string text;
            // The squares modulo 7 give the repeating letters a b e c c e b, so the text is the
            // same on every run and a failing length can be reproduced.
            for (size_t i = 0; i < n; ++i) text += char('a' + (i * i) % 7);
            text += std::string(run, 'z');
            const Bytes z = deflate9(block(2, text, 4, colour(0x00ABCDEF)));
            for (const Bytes& stream : {z, Bytes(z.begin(), z.end() - 4)}) {
                // Calls unpack() directly and frees at once, since the fixture would hold
                // thousands of texts until the end.
                Unpacked u = unpack(stream);
                ASSERT_EQ(u.result, 1) << n << "+" << run;
                ASSERT_EQ(u.text(), text) << n << "+" << run;
                ASSERT_EQ(u.rtf.back, 0x00ABCDEFu);
                free(u.rtf.text);
            }
        }
    }
}

// get_rtf reads one LPS item from the connection's input buffer.
class RichTextItem : public ::testing::Test {
  protected:
    // The connection points into input_, so the bytes outlive the argument, which may be a
    // temporary. Size and position are both set to the full length, as for a packet that has
    // arrived completely. Call this before read(), and again after changing the bytes.
    void load(const Bytes& body) {
        input_ = body;
        pcon_.ibuf = input_.data();
        pcon_.isize = int(input_.size());
        pcon_.ipos = int(input_.size());
    }
    Bytes item(const std::string& content) {
        Bytes b;
        append_u32(b, uint32_t(content.size()));
        b.insert(b.end(), content.begin(), content.end());
        return b;
    }
    // Frees the previous text first, so loops can call it repeatedly. It sets the position but not
    // err_, which tests set themselves because the incoming value affects the result.
    int read(int start, int end) {
        pos_ = start;
        free(rtf_.text);
        rtf_ = {reinterpret_cast<char*>(1), 0};  // get_rtf must reset both fields
        return get_rtf(&pcon_, &pos_, end, &err_, &rtf_, &raw_, &rawLen_);
    }
    void TearDown() override { free(rtf_.text); }

    TDovConnection pcon_;
    Bytes input_;
    int pos_ = 0;
    int err_ = 0;
    TDovRTF rtf_{nullptr, 0};
    // Points into input_ after a read and is not owned, so TearDown frees only the text.
    char* raw_ = nullptr;
    int rawLen_ = -1;
};

TEST_F(RichTextItem, ReadsItemAndReportsRawBytes) {
    const std::string packed = base64_text(deflate9(block(2, "{\\rtf1 ok}", 4, colour(0x10))));
    Bytes body = item(packed);
    append_u32(body, 0xCAFE);  // the next field of the packet
    load(body);
    EXPECT_EQ(read(0, int(body.size())), 1);
    EXPECT_EQ(err_, 0);
    // The position stops right after the item, at the start of the next field. The raw pointer
    // skips the four count bytes and shows the item still in base64.
    EXPECT_EQ(pos_, int(4 + packed.size()));
    EXPECT_EQ(raw_, reinterpret_cast<char*>(input_.data() + 4));
    EXPECT_EQ(rawLen_, int(packed.size()));
    EXPECT_STREQ(rtf_.text, "{\\rtf1 ok}");
    EXPECT_EQ(rtf_.back, 0x10u);
}

TEST_F(RichTextItem, NoisyBase64UnpacksLikeCleanText) {
    const std::string clean = base64_text(deflate9(block(2, "{\\rtf1 noisy}", 4, colour(3))));
    std::string noisy;
    for (size_t i = 0; i < clean.size(); ++i) {
        noisy += clean[i];
        // Line breaks and asterisks fall at different intervals, so noise also lands inside groups
        // of four characters. The item's count includes the noise, and the decoder has to skip it
        // without losing its place.
        if (i % 4 == 3) noisy += "\r\n";
        if (i % 7 == 0) noisy += "*";
    }
    load(item(noisy));
    EXPECT_EQ(read(0, int(input_.size())), 1);
    EXPECT_STREQ(rtf_.text, "{\\rtf1 noisy}");
    EXPECT_EQ(rtf_.back, 3u);
}

TEST_F(RichTextItem, UndecodableItemIsSkippedWithoutError) {
    // The single space is what queue_message sends when there is no rich text, so it has to be an
    // ordinary case. The position still moves past the item, which lets the caller read on with
    // the next field.
    for (const std::string content : {" ", "bm90IHpsaWI=", ""}) {
        load(item(content));
        err_ = 0;
        EXPECT_EQ(read(0, int(input_.size())), 0) << content;
        EXPECT_EQ(err_, 0) << content;
        EXPECT_EQ(pos_, int(input_.size())) << content;
        EXPECT_EQ(rtf_.text, nullptr);
        EXPECT_EQ(rtf_.back, DOV_RTF_NO_BACKGROUND);
    }
}

// The end argument sets the bound here, not the buffer: all 8 bytes are loaded, but an end of 3
// cuts the count and 7 cuts the content. An error that is already set makes even a complete item
// fail and stays set.
TEST_F(RichTextItem, ItemPastTheEndFailsThePacket) {
    Bytes body = item("QUJD");
    struct Case {
        const char* what;
        int start;
        int end;
        int errBefore;
    } cases[] = {
        {"count cut", 0, 3, 0},
        {"bytes cut", 0, int(body.size()) - 1, 0},
        {"error already set", 0, int(body.size()), 1},
    };
    body[0] = 4;
    load(body);
    for (const auto& c : cases) {
        err_ = c.errBefore;
        EXPECT_EQ(read(c.start, c.end), 0) << c.what;
        EXPECT_EQ(err_, 1) << c.what;
        EXPECT_EQ(rtf_.text, nullptr) << c.what;
        EXPECT_EQ(rtf_.back, DOV_RTF_NO_BACKGROUND) << c.what;
    }
    Bytes huge;
    // Read as a signed number the count is -16, so 4 + count gives -12, which looks as if it lay
    // before the end.
    append_u32(huge, 0xFFFFFFF0);  // count that wraps a 32-bit position
    load(huge);
    err_ = 0;
    EXPECT_EQ(read(0, int(huge.size())), 0);
    EXPECT_EQ(err_, 1);
}

}  // namespace
