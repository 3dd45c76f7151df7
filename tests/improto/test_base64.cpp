// Base64 encoding and the forgiving decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base64.h"

namespace {

// Checks the encoder and decoder against fixed pairs, short output buffers, line breaking, stray
// input characters and round trips. Both functions return the full output length even when the
// buffer is too small, and the helpers rely on this: they call once with a null buffer to learn
// the size, then again to fill a string of exactly that size. This cast lets the tests pass
// strings as unsigned bytes, and the pointer is valid only while the string lives.
const unsigned char* bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The second call must report the same length as the first. The '?' filler makes a byte the
// encoder failed to write show up in the caller's comparison.
std::string encode(const std::string& in, int linesize = 0) {
    const int needed = base64_encode(bytes(in), static_cast<int>(in.size()), nullptr, 0, linesize);
    std::string out(static_cast<size_t>(needed), '?');
    EXPECT_EQ(base64_encode(bytes(in), static_cast<int>(in.size()),
                            reinterpret_cast<unsigned char*>(out.data()), needed, linesize),
              needed);
    return out;
}

std::string decode(const std::string& in) {
    const int needed = base64_decode(bytes(in), static_cast<int>(in.size()), nullptr, 0);
    std::string out(static_cast<size_t>(needed), '?');
    EXPECT_EQ(base64_decode(bytes(in), static_cast<int>(in.size()),
                            reinterpret_cast<unsigned char*>(out.data()), needed),
              needed);
    return out;
}

struct Vector {
    std::string plain;
    std::string encoded;
};

// The last pair has an explicit length because its text starts with a zero byte; its sextets 0,
// 15, 63 and 62 reach both ends of the alphabet.
const Vector RFC_VECTORS[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\x00\xFF\xFE", 3), "AP/+"},
};

TEST(Base64, EncodesTheStandardVectors) {
    for (const auto& v : RFC_VECTORS) {
        SCOPED_TRACE(v.plain);
        EXPECT_EQ(encode(v.plain), v.encoded);
    }
}

TEST(Base64, DecodesTheStandardVectors) {
    for (const auto& v : RFC_VECTORS) {
        SCOPED_TRACE(v.encoded);
        EXPECT_EQ(decode(v.encoded), v.plain);
    }
}

TEST(Base64, EncodeStoresOnlyWhatFitsAndReportsTheFullLength) {
    unsigned char out[8];
    std::fill(std::begin(out), std::end(out), '#');
    // Eight characters are needed but only three fit, so even a group of four is cut short, and
    // the '#' bytes show that nothing was written past the limit.
    EXPECT_EQ(base64_encode(bytes("foobar"), 6, out, 3, 0), 8);
    EXPECT_EQ(std::string(out, out + 8), "Zm9#####");
}

TEST(Base64, LineBreaksFollowEveryLineAndTheLastGroup) {
    // A short last line gets its break too, empty input gets none, and a line size of zero or
    // below turns breaking off.
    const struct {
        const char* plain;
        int linesize;
        const char* encoded;
    } cases[] = {
        {"foobar", 8, "Zm9vYmFy\r\n"},  // line exactly full: no empty line after it
        {"foobarx", 8, "Zm9vYmFy\r\neA==\r\n"},
        {"foo", 76, "Zm9v\r\n"},
        {"", 76, ""},
        {"foobar", 0, "Zm9vYmFy"},
        {"foobar", -4, "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.plain) + " / " + std::to_string(c.linesize));
        EXPECT_EQ(encode(c.plain, c.linesize), c.encoded);
    }
}

TEST(Base64, DecoderSkipsEverythingOutsideTheAlphabet) {
    // Padding in the middle is skipped and does not end the data. Leftover bits yield whole bytes
    // only: "Zm9" carries 18 bits and gives two bytes, "Zm9vY" carries 30 and gives three.
    const struct {
        std::string encoded;
        std::string plain;
    } cases[] = {
        {"Zm9vYg", "foob"},
        {"Zm9vYmE", "fooba"},
        {"Zm9v\r\nYmFy\r\n", "foobar"},
        {"Z\r\nm 9v", "foo"},
        {std::string("Zm9vYg==\0", 9), "foob"},
        {"Zm9v=Ym=Fy", "foobar"},
        {"Zm9vY", "foo"},  // a single leftover character gives no byte
        {"Zm9", "fo"},
        {"-_{}\x7F\xFF*Zg==", "f"},
        {"====", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(decode(c.encoded), c.plain);
    }
}

TEST(Base64, DecodeStoresOnlyWhatFitsAndReportsTheFullLength) {
    unsigned char out[6];
    std::fill(std::begin(out), std::end(out), '#');
    EXPECT_EQ(base64_decode(bytes("Zm9vYmFy"), 8, out, 2), 6);
    EXPECT_EQ(std::string(out, out + 6), "fo####");
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    // These lengths leave remainders 2, 0 and 1 when divided by 3, covering one, no and two
    // padding characters.
    for (size_t len : {size_t{254}, size_t{255}, size_t{256}}) {
        const std::string plain = all.substr(0, len);
        EXPECT_EQ(decode(encode(plain)), plain);
        EXPECT_EQ(decode(encode(plain, 76)), plain);
    }
}

}  // namespace
