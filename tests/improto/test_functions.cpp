// Wire encoding: writers, packers, header, readers with the sticky error flag,
// and text conversion, checked byte for byte.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "connection_record.h"
#include "diag.h"
#include "functions.h"
#include "wire_bytes.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Runs the encoders and decoders on a bare connection record, without sockets or threads. Writers
// append to con.obuf and advance con.opos; readers take bytes from con.ibuf, which only borrows
// the memory of a test's vector.
class WireTest : public ::testing::Test {
  protected:
    TDovConnection con;

    void TearDown() override {
        // The output buffer belongs to the record and is freed here, also when no writer ran, as
        // free accepts null. The input buffer is not freed, because it lies in a vector.
        free(con.obuf);
        // Clears the process-wide sink, whose data pointer may refer to a local variable of the
        // test that has just ended.
        dovSetDiagnostics(nullptr, nullptr, nullptr);
    }

    Bytes written() const { return Bytes(con.obuf, con.obuf + con.opos); }

    // Points the input buffer at `input` (kept alive by the test).
    void feed(Bytes& input) {
        // Growing the vector after this would leave ibuf dangling, so tests append extra bytes
        // before they feed the input.
        con.ibuf = input.data();
        con.isize = static_cast<int>(input.size());
    }
};

// Takes ownership of a reader's result: copies it, then frees it. A null gives "<null>", so a
// failed read shows as a plain mismatch instead of a crash.
std::string text(const char* owned) {
    std::string copy = owned ? owned : "<null>";
    free(const_cast<char*>(owned));
    return copy;
}

// Builds an LPS: little-endian count, then the bytes.
Bytes lps(const Bytes& body) {
    return wire::Body().lps(body).bytes;
}

Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST_F(WireTest, WritersAppendLittleEndianIntegersAndLengthPrefixedStrings) {
    put_byte(&con, 0xAB);
    put_int(&con, 0x12345678);
    put_str(&con, "ab");
    put_str(&con, "");
    // The length is passed explicitly, so the zero byte in the middle is data. Strings get no
    // terminator on the wire: the empty one above is just a count of zero.
    put_buf(&con, "x\0y", 3);
    const Bytes expected = {0xAB, 0x78, 0x56, 0x34, 0x12, 0x02, 0x00, 0x00, 0x00, 'a',  'b',
                            0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 'x',  0x00, 'y'};
    EXPECT_EQ(written(), expected);
}

TEST_F(WireTest, HeaderIsFortyFourBytesWithIncrementedSequence) {
    // The return value is the sequence number that was written: the counter is raised first, so a
    // new record starts at 1.
    EXPECT_EQ(put_hdr(&con, 0x1001, 0), 1u);
    const Bytes first = {0xEF, 0xBE, 0xAD, 0xDE, 0x12, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
                         0x00, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(written(), first);

    // The third argument has four different bytes, which shows both its place (offset 16) and its
    // order: 0x0A0B0C0D is written as 0D 0C 0B 0A. The sequence number lies at offset 8 and the
    // message at 12.
    EXPECT_EQ(put_hdr(&con, 0x1019, 0x0A0B0C0D), 2u);
    // Must hold before the second header is cut out of the buffer below.
    ASSERT_EQ(con.opos, 2 * ZOLM_HEADER_SIZE);
    const Bytes second(con.obuf + ZOLM_HEADER_SIZE, con.obuf + con.opos);
    EXPECT_EQ(Bytes(second.begin() + 8, second.begin() + 20),
              (Bytes{0x02, 0, 0, 0, 0x19, 0x10, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A}));
}

TEST_F(WireTest, SequenceContinuesFromTheConnectionsCounter) {
    con.seqnum = 41;  // as left by an earlier session of the same object
    EXPECT_EQ(put_hdr(&con, 0x1002, 0), 42u);
    // The number goes on as unsigned: 2147483647 is followed by 2147483648, not by a negative
    // value.
    con.seqnum = INT_MAX;
    EXPECT_EQ(put_hdr(&con, 0x1002, 0), static_cast<unsigned int>(INT_MAX) + 1);
}

TEST_F(WireTest, OutputBufferGrowsInStepsOf512Bytes) {
    put_byte(&con, 1);
    EXPECT_EQ(con.osize, 512);
    // Fills the buffer to exactly 512 bytes, which must not grow it yet; only byte 513 does.
    for (int i = 1; i < 512; ++i) put_byte(&con, 1);
    EXPECT_EQ(con.osize, 512);
    put_byte(&con, 2);
    EXPECT_EQ(con.osize, 1024);
    const std::string big(2000, 'z');
    // Needs 513 + 4 + 2000 = 2517 bytes, rounded up to the next multiple of 512: 5 * 512 = 2560.
    // One call may therefore grow the buffer by several steps.
    put_buf(&con, big.data(), static_cast<unsigned int>(big.size()));
    EXPECT_EQ(con.opos, 513 + 4 + 2000);
    EXPECT_EQ(con.osize, 2560);
    // The first byte stored after the earlier growth must survive the later one.
    EXPECT_EQ(con.obuf[512], 2);
    EXPECT_EQ(con.obuf[con.opos - 1], 'z');
}

TEST(WirePack, PackersStoreIntoCallerMemory) {
    unsigned char buf[16];
    // The filler shows a write past the end: the byte after the packed value must still be 0xEE.
    memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(pack_int(buf, 0xA1B2C3D4), 4);
    EXPECT_EQ(Bytes(buf, buf + 5), (Bytes{0xD4, 0xC3, 0xB2, 0xA1, 0xEE}));
    memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(pack_buf(buf, "hey", 3), 7);
    EXPECT_EQ(Bytes(buf, buf + 8), (Bytes{3, 0, 0, 0, 'h', 'e', 'y', 0xEE}));
    // A null pointer is allowed with length 0, and only the four count bytes are written.
    EXPECT_EQ(pack_buf(buf, nullptr, 0), 4);
    EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{0, 0, 0, 0}));
}

TEST(WirePack, ParseHelpers) {
    const unsigned char raw[] = {0x04, 0x03, 0x02, 0x81, 'q'};
    // The top byte has its high bit set, so a result built from signed values would not compare
    // equal.
    EXPECT_EQ(parse_int(raw), 0x81020304u);
    EXPECT_EQ(text(parse_str(raw + 4, 1)), "q");
    // Length 0 gives an empty string that the caller owns, not a null pointer.
    EXPECT_EQ(text(parse_str(raw, 0)), "");
}

// One call of get_int: end is a limit given by the caller and may lie before the end of the
// buffer, and posAfter equals pos wherever the read fails.
struct IntReadCase {
    const char* name;
    int pos;
    int end;
    unsigned int value;
    int err;
    int posAfter;
};

TEST_F(WireTest, GetIntChecksBoundsAndLeavesPositionOnFailure) {
    Bytes input = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    feed(input);
    // A read needs four bytes between pos and end: from 4 to 8 works, from 5 to 8 does not. Near
    // INT_MAX, pos + 4 would overflow an int, so the bound has to be checked without trusting that
    // sum.
    const IntReadCase cases[] = {
        {"first", 0, 8, 0x04030201, 0, 4},
        {"last whole", 4, 8, 0x08070605, 0, 8},
        {"three bytes left", 5, 8, 0, 1, 5},
        {"end before buffer end", 0, 3, 0, 1, 0},
        {"at end", 8, 8, 0, 1, 8},
        {"position past end", 9, 8, 0, 1, 9},
        {"negative position", -4, 8, 0, 1, -4},
        {"position near INT_MAX", INT_MAX - 1, 8, 0, 1, INT_MAX - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int pos = c.pos;
        // Has to start at 0 for each case, because a flag that is already set makes the reader
        // fail at once.
        int err = 0;
        EXPECT_EQ(get_int(&con, &pos, c.end, &err), c.value);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(pos, c.posAfter);
    }
}

TEST_F(WireTest, ErrorFlagIsStickyForEveryReader) {
    Bytes input = lps(bytesOf("abc"));
    const Bytes utf = lps({'a', 0});
    input.insert(input.end(), utf.begin(), utf.end());
    feed(input);
    int pos = 0;
    int err = 0;
    // Sets the flag. The position stays at 0, where a valid "abc" item lies, so the calls below
    // would succeed if they ignored the flag.
    EXPECT_EQ(get_int(&con, &pos, 3, &err), 0u);  // only three bytes before end
    EXPECT_EQ(err, 1);
    const int end = static_cast<int>(input.size());
    char* raw = reinterpret_cast<char*>(1);
    int rawLen = 7;
    EXPECT_EQ(get_int(&con, &pos, end, &err), 0u);
    EXPECT_EQ(get_str(&con, &pos, end, &err), nullptr);
    EXPECT_EQ(get_utf(&con, &pos, end, &err), nullptr);
    EXPECT_EQ(get_utf_2(&con, &pos, end, &err, &raw, &rawLen), nullptr);
    EXPECT_EQ(get_cp1251(&con, &pos, end, &err, &raw, &rawLen), nullptr);
    // No reader may move the position once the flag is set.
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(err, 1);
}

struct StrReadCase {
    const char* name;
    Bytes input;
    const char* value;  // nullptr: the read fails
    // Shows how far a failed read got: 0 when the count itself is cut short, 4 when the count was
    // read but its bytes are missing.
    int posAfter;
};

TEST_F(WireTest, GetStrReadsPlainItems) {
    // The two large counts test the bound check: 0x7FFFFFFF added to position 4 overflows an int,
    // and 0xFFFFFFFF turned into an int would be -1 and could pass as small.
    const StrReadCase cases[] = {
        {"text", lps(bytesOf("mail@host")), "mail@host", 13},
        {"empty item gives an empty string", {0, 0, 0, 0}, "", 4},
        {"count without bytes stays behind the count", {5, 0, 0, 0, 'a', 'b'}, nullptr, 4},
        {"count cut short", {5, 0, 0}, nullptr, 0},
        {"count that overflows an int position", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, nullptr, 4},
        {"count of 4 GiB - 1", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, nullptr, 4},
    };
    // Copied by value, because feed needs a vector it may point into as writable memory.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        feed(c.input);
        int pos = 0;
        int err = 0;
        char* value = get_str(&con, &pos, static_cast<int>(c.input.size()), &err);
        EXPECT_EQ(err, c.value ? 0 : 1);
        if (c.value)
            EXPECT_EQ(text(value), c.value);
        else
            EXPECT_EQ(value, nullptr);
        EXPECT_EQ(pos, c.posAfter);
    }
}

// The body is given without its count, which lps adds; utf8 is the text expected after conversion.
struct TextReadCase {
    const char* name;
    Bytes body;
    std::string utf8;
};

TEST_F(WireTest, GetUtfConvertsTheLongestValidPrefix) {
    // D83D DE00 is one character, U+1F600, and takes four bytes in UTF-8. The last case turns 4
    // input bytes into 6, so the output cannot be sized by the input length. Where a surrogate has
    // no partner, the text ends before it.
    const TextReadCase cases[] = {
        {"ascii", {'a', 0, 'b', 0}, "ab"},
        {"cyrillic", {0x1F, 0x04, 0x40, 0x04}, "\xD0\x9F\xD1\x80"},
        {"surrogate pair", {0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},
        {"empty", {}, ""},
        {"odd trailing byte", {'a', 0, 'b', 0, 'c'}, "ab"},
        {"unpaired high surrogate", {'a', 0, 0x3D, 0xD8, 'b', 0}, "a"},
        {"lone low surrogate", {'x', 0, 0x00, 0xDE}, "x"},
        {"three-byte characters only", {0xAC, 0x20, 0xAC, 0x20}, "\xE2\x82\xAC\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes input = lps(c.body);
        input.push_back(0x99);  // a byte after the item that must not be read
        feed(input);
        int pos = 0;
        int err = 0;
        const int end = static_cast<int>(input.size());
        EXPECT_EQ(text(get_utf(&con, &pos, end, &err)), c.utf8);
        EXPECT_EQ(err, 0);
        // The position moves past the whole item even when the conversion stopped early, and no
        // error is raised, so the next item can still be read.
        EXPECT_EQ(pos, end - 1);
    }
}

TEST_F(WireTest, GetUtf2ReportsWhereTheRawBytesLie) {
    // The leading byte shifts the item, so offsets count from the buffer's start: the count lies
    // at 1 to 4, the raw bytes at 5 to 8, and the next position is 9.
    Bytes input = {0xAA};
    const Bytes item = lps({'h', 0, 'i', 0});
    input.insert(input.end(), item.begin(), item.end());
    feed(input);
    int pos = 1;
    int err = 0;
    char* raw = nullptr;
    int rawLen = 0;
    EXPECT_EQ(text(get_utf_2(&con, &pos, static_cast<int>(input.size()), &err, &raw, &rawLen)),
              "hi");
    // The raw pointer refers to the input buffer itself, so it must not be freed and is valid only
    // as long as that buffer.
    EXPECT_EQ(raw, reinterpret_cast<char*>(input.data() + 5));
    EXPECT_EQ(rawLen, 4);
    EXPECT_EQ(pos, 9);

    // Claims five bytes where two remain. The raw pointer and length left from the successful read
    // must be reset, so that a caller cannot use them after the failure.
    Bytes cut = {5, 0, 0, 0, 'h', 0};
    feed(cut);
    pos = 0;
    EXPECT_EQ(get_utf_2(&con, &pos, static_cast<int>(cut.size()), &err, &raw, &rawLen), nullptr);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(rawLen, 0);
    EXPECT_EQ(pos, 4);
}

TEST_F(WireTest, GetCp1251ConvertsToUtf8AndReportsRawBytes) {
    // Byte 0x88 is the euro sign in this code page, and 0x98 has no character, so the text stops
    // there while the raw length still covers all four bytes.
    const TextReadCase cases[] = {
        {"cyrillic", {0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2}, "Привет"},
        {"euro sign and ascii",
         {0x88, 'a'},
         "\xE2\x82\xAC"
         "a"},
        {"empty", {}, ""},
        {"undefined byte ends the text", {'o', 'k', 0x98, 'n'}, "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes input = lps(c.body);
        feed(input);
        int pos = 0;
        int err = 0;
        char* raw = nullptr;
        // Starts at -1 so that the empty case proves a 0 was really stored.
        int rawLen = -1;
        const int end = static_cast<int>(input.size());
        EXPECT_EQ(text(get_cp1251(&con, &pos, end, &err, &raw, &rawLen)), c.utf8);
        // Holds for the empty item too: its raw pointer is the place after the count, not null.
        EXPECT_EQ(raw, reinterpret_cast<char*>(input.data() + 4));
        EXPECT_EQ(rawLen, static_cast<int>(c.body.size()));
        EXPECT_EQ(pos, end);
    }
}

struct Utf16Case {
    const char* name;
    const char* input;
    Bytes output;
};

TEST(WireText, ToUtf16WritesLittleEndianWithoutMarkOrTerminator) {
    // Null and empty input both give one space, so the output is never empty for them. Invalid or
    // cut UTF-8 ends the text at the last whole character: "z" followed by a lone D0 gives just
    // "z".
    const Utf16Case cases[] = {
        {"null becomes a space", nullptr, {0x20, 0x00}},
        {"empty becomes a space", "", {0x20, 0x00}},
        {"ascii", "ab", {0x61, 0x00, 0x62, 0x00}},
        {"cyrillic", "\xD0\x9F", {0x1F, 0x04}},
        {"outside the basic plane", "\xF0\x9F\x98\x80", {0x3D, 0xD8, 0x00, 0xDE}},
        {"invalid utf-8 keeps the prefix",
         "a\xFF"
         "b",
         {0x61, 0x00}},
        {"cut sequence keeps the prefix", "z\xD0", {0x7A, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int len = -1;
        char* out = to_utf16(c.input, &len);
        ASSERT_NE(out, nullptr);
        // Nothing terminates the output, so len is the only way to know its size; it counts bytes,
        // not characters.
        EXPECT_EQ(Bytes(out, out + len), c.output);
        free(out);
    }
}

// Collects diagnostic lines. The sink is a plain function, so the object to fill comes back
// through the data pointer given to dovSetDiagnostics, and each line is copied.
struct CapturedLines {
    std::vector<std::string> lines;
    static void sink(void* data, const char* line) {
        static_cast<CapturedLines*>(data)->lines.emplace_back(line);
    }
};

TEST_F(WireTest, OverrunsReportTheirDiagnosticLine) {
    CapturedLines captured;
    dovSetDiagnostics(&CapturedLines::sink, nullptr, &captured);
    // A count of nine with nothing behind it: with end 4 the count is read and the body is
    // missing, while get_int is given end 2 so that the integer itself does not fit.
    Bytes input = {9, 0, 0, 0};
    feed(input);
    const struct {
        const char* line;
        // Lambdas without captures convert to this one pointer type, which lets readers with
        // different signatures share a table.
        void (*read)(TDovConnection*, int*, int*);
    } cases[] = {
        {"cant parse int\n",
         [](TDovConnection* c, int* pos, int* err) { get_int(c, pos, 2, err); }},
        {"cant parse str\n",
         [](TDovConnection* c, int* pos, int* err) { get_str(c, pos, 4, err); }},
        {"cant parse str\n",
         [](TDovConnection* c, int* pos, int* err) { get_utf(c, pos, 4, err); }},
        {"cant parse str\n",
         [](TDovConnection* c, int* pos, int* err) {
             char* raw;
             int len;
             get_utf_2(c, pos, 4, err, &raw, &len);
         }},
        {"cant parse cp1251 str\n",
         [](TDovConnection* c, int* pos, int* err) {
             char* raw;
             int len;
             get_cp1251(c, pos, 4, err, &raw, &len);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        captured.lines.clear();
        int pos = 0;
        int err = 0;
        c.read(&con, &pos, &err);
        EXPECT_EQ(err, 1);
        // Exactly one line per failure: a string reader reports the missing body once, without a
        // line about the integer.
        EXPECT_EQ(captured.lines, std::vector<std::string>{c.line});
    }
}

}  // namespace
