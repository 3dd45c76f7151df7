// The core's own text converter against the C library's iconv, on every code
// point and on the broken forms a peer can send: lone surrogates and odd bytes
// in UTF-16, overlong, truncated and out-of-range sequences in UTF-8, the
// unassigned byte of Windows-1251 and characters it lacks.
#include <gtest/gtest.h>
#include <iconv.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "dov_text.h"

namespace {

using Bytes = std::string;

// What iconv makes of `input` up to the first sequence it cannot convert, and
// how many input bytes it took.
struct Converted {
    Bytes out;
    size_t consumed = 0;
    bool operator==(const Converted&) const = default;
};

class Reference {
  public:
    Reference(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Reference() {
        if (valid()) iconv_close(cd_);
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;
    bool valid() const { return cd_ != std::bit_cast<iconv_t>(~std::uintptr_t{0}); }

    Converted operator()(const Bytes& input) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::vector<char> out(input.size() * 4 + 8);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char* outPos = out.data();
        size_t outLeft = out.size();
        iconv(cd_, &in, &inLeft, &outPos, &outLeft);
        return {Bytes(out.data(), outPos), input.size() - inLeft};
    }

  private:
    iconv_t cd_;
};

using Converter = size_t (*)(const Bytes&, char*, size_t*);
using Capacity = size_t (*)(size_t);

struct Direction {
    const char* name;
    const char* to;
    const char* from;
    Converter ours;
    Capacity capacity;
};

const Direction kDirections[] = {
    {"Utf16ToUtf8", "UTF-8", "UTF-16LE",
     [](const Bytes& in, char* out, size_t* consumed) {
         return dovUtf16ToUtf8(in.data(), in.size(), out, consumed);
     },
     dovUtf8FromUtf16Capacity},
    {"Utf8ToUtf16", "UTF-16LE", "UTF-8",
     [](const Bytes& in, char* out, size_t* consumed) {
         return dovUtf8ToUtf16(in.data(), in.size(), out, consumed);
     },
     dovUtf16FromUtf8Capacity},
    {"Cp1251ToUtf8", "UTF-8", "CP1251",
     [](const Bytes& in, char* out, size_t* consumed) {
         return dovCp1251ToUtf8(in.data(), in.size(), out, consumed);
     },
     dovUtf8FromCp1251Capacity},
    {"Utf8ToCp1251", "CP1251", "UTF-8",
     [](const Bytes& in, char* out, size_t* consumed) {
         return dovUtf8ToCp1251(in.data(), in.size(), out, consumed);
     },
     dovCp1251FromUtf8Capacity},
};

void PrintTo(const Direction& direction, std::ostream* os) {
    *os << direction.name;
}

Converted ours(const Direction& direction, const Bytes& input) {
    // One spare byte beyond the stated capacity shows a write past it.
    std::vector<char> out(direction.capacity(input.size()) + 1, '\x5A');
    size_t consumed = 99999;
    const size_t written = direction.ours(input, out.data(), &consumed);
    EXPECT_EQ(out.back(), '\x5A') << "wrote past the stated capacity";
    return {Bytes(out.data(), written), consumed};
}

Bytes utf16(uint32_t unit) {
    return {char(unit & 0xFF), char(unit >> 8)};
}

// The UTF-8 form of any value up to 0x10FFFF, surrogates included.
Bytes utf8(uint32_t cp) {
    if (cp < 0x80) return {char(cp)};
    if (cp < 0x800) return {char(0xC0 | cp >> 6), char(0x80 | (cp & 0x3F))};
    if (cp < 0x10000)
        return {char(0xE0 | cp >> 12), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
    return {char(0xF0 | cp >> 18), char(0x80 | ((cp >> 12) & 0x3F)),
            char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
}

// `cp` written with `length` bytes (longer than needed: an overlong form).
Bytes utf8Overlong(uint32_t cp, int length) {
    static const unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    Bytes out(size_t(length), '\0');
    for (int i = length - 1; i > 0; --i, cp >>= 6) out[size_t(i)] = char(0x80 | (cp & 0x3F));
    out[0] = char(kLead[length] | cp);
    return out;
}

// Every input the direction is checked on, each followed by a plain letter so
// that a converter that stops too late or too early shows it.
std::vector<Bytes> inputs(const std::string& name) {
    std::vector<Bytes> all;
    if (name == "Utf16ToUtf8") {
        const Bytes letter = utf16('A');
        for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
            all.push_back(utf16(unit) + letter);  // lone surrogates included
            all.push_back(letter + utf16(unit));  // a high surrogate cut off at the end
        }
        for (uint32_t cp = 0x10000; cp <= 0x10FFFF; ++cp) {
            const uint32_t high = 0xD800 + ((cp - 0x10000) >> 10);
            const uint32_t low = 0xDC00 + ((cp - 0x10000) & 0x3FF);
            all.push_back(utf16(high) + utf16(low) + letter);
        }
        for (uint32_t high = 0xD800; high <= 0xDBFF; high += 0x11) {
            all.push_back(utf16(high) + utf16(high) + letter);
            all.push_back(utf16(high) + utf16(0xE000) + letter);
        }
        all.push_back(letter + Bytes(1, 'B'));  // an odd trailing byte
    } else if (name == "Utf8ToUtf16" || name == "Utf8ToCp1251") {
        for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
            const Bytes form = utf8(cp);
            // iconv drops the invisible language tags U+E0000..U+E007F when
            // writing Windows-1251; ours stops there like at any other
            // character the code page lacks (TagCharactersStopTheCp1251Form).
            if (name == "Utf8ToCp1251" && cp >= 0xE0000 && cp <= 0xE007F) continue;
            all.push_back(form + "A");
            if (name == "Utf8ToCp1251" && cp > 0x3000) continue;
            for (size_t cut = 1; cut < form.size(); ++cut) {
                all.push_back(form.substr(0, cut) + "A");
                all.push_back(Bytes("A").append(form, 0, cut));
            }
        }
        for (uint32_t cp = 0; cp < 0x10000; ++cp) {
            for (int length = 2; length <= 4; ++length) {
                const uint32_t fits = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
                if (cp < fits) all.push_back(utf8Overlong(cp, length) + "A");
            }
        }
        for (uint32_t cp = 0x110000; cp < 0x200000; cp += 0x1001)
            all.push_back(utf8Overlong(cp, 4) + "A");  // beyond U+10FFFF
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            all.push_back(Bytes(1, char(byte)) + "A");  // stray continuation, bad leads
            all.push_back(Bytes(1, char(byte)) + "\x80\x80\x80" + "A");
        }
    } else {
        for (int byte = 0; byte <= 0xFF; ++byte) {
            all.push_back(Bytes(1, char(byte)) + "A");
            all.push_back(Bytes("A").append(1, char(byte)));
        }
    }
    return all;
}

class TextCodec : public ::testing::TestWithParam<Direction> {};

TEST_P(TextCodec, AgreesWithIconvOnEveryCodePointAndBrokenForm) {
    const Direction& direction = GetParam();
    Reference reference(direction.to, direction.from);
    ASSERT_TRUE(reference.valid());
    int disagreements = 0;
    for (const Bytes& input : inputs(direction.name)) {
        const Converted expected = reference(input);
        const Converted actual = ours(direction, input);
        if (actual == expected) continue;
        ADD_FAILURE() << "input " << testing::PrintToString(input) << ": iconv "
                      << testing::PrintToString(expected.out) << " (" << expected.consumed
                      << " bytes taken), ours " << testing::PrintToString(actual.out) << " ("
                      << actual.consumed << " bytes taken)";
        if (++disagreements == 20) break;
    }
}

TEST_P(TextCodec, EmptyInputGivesNothing) {
    EXPECT_EQ(ours(GetParam(), ""), (Converted{"", 0}));
}

TEST(TextCodecCp1251, TagCharactersStopTheCp1251Form) {
    const Bytes input = "ab" + utf8(0xE0041) + "c";
    char out[16];
    size_t consumed = 0;
    EXPECT_EQ(Bytes(out, dovUtf8ToCp1251(input.data(), input.size(), out, &consumed)), "ab");
    EXPECT_EQ(consumed, 2u);
}

INSTANTIATE_TEST_SUITE_P(Directions, TextCodec, ::testing::ValuesIn(kDirections),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
