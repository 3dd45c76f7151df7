/*
 * Feeds language texts to dovLanguageParse straight from memory and checks which number and text
 * each line yields. Single-entry rules sit in a table of cases that one parameterized test runs,
 * while separate tests cover the table's size, lookups outside it and damaged input. Parsing is
 * expected to give a table even when no line holds an entry, so a bad line shows up as a missing
 * string and not as a null table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "language.h"

namespace {

using LangPtr = std::unique_ptr<TLang, decltype(&dovLanguageFree)>;

// The length is passed along with the data, so an image may contain NUL bytes.
LangPtr parse(const std::string& image) {
    return LangPtr(dovLanguageParse(image.data(), image.size()), &dovLanguageFree);
}

// Keeps a missing entry (nullopt) apart from an entry whose text is empty, and compares by content
// instead of by pointer.
std::optional<std::string> lookup(const TLang* lang, uint16_t number) {
    const char* text = dovLanguageGetString(lang, number);
    if (text == nullptr) return std::nullopt;
    return std::string(text);
}

// A text of nullopt means that the image must give no entry under that number.
struct EntryCase {
    const char* name;
    std::string image;
    uint16_t number;
    std::optional<std::string> text;
};

// gtest finds this by argument lookup and prints the case's name in its messages.
void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << c.name;
}

class LanguageEntryTest : public testing::TestWithParam<EntryCase> {};

TEST_P(LanguageEntryTest, ReadsEntry) {
    const EntryCase& c = GetParam();
    LangPtr lang = parse(c.image);
    ASSERT_NE(lang, nullptr);
    EXPECT_EQ(lookup(lang.get(), c.number), c.text);
}

// The first four characters hold the number, the fifth is dropped whatever it is, and the rest is
// the text. So "12345678" gives 1234, loses the 5 and keeps "678", and "12ab text" stops counting
// at the a, giving 12 with "text". A line needs five characters to make an entry: "0042 " has an
// empty text, "0042" has none.
const EntryCase kEntryCases[] = {
    {"FourDigits", "0001 x\n", 1, "x"},
    {"LeadingSpace", " 123 y\n", 123, "y"},
    {"TabSeparator", "0351\tOnline\n", 351, "Online"},
    {"AnySeparator", "0007:seven\n", 7, "seven"},
    {"DigitsStopAtNonDigit", "12ab text\n", 12, "text"},
    {"AllSpacesThenDigit", "   5 five\n", 5, "five"},
    {"HighestFourDigitNumber", "9999 last\n", 9999, "last"},
    {"FifthDigitIsSeparator", "12345678\n", 1234, "678"},
    {"ExactlyFiveCharsGiveEmptyText", "0042 \n", 42, ""},
    {"FourCharsGiveNoEntry", "0042\n", 42, std::nullopt},
    {"SignIsNotANumber", "-001 neg\n0002 two\n", 1, std::nullopt},
    {"PlusSignIsNotANumber", "+002 pos\n", 2, std::nullopt},
    {"CarriageReturnBelongsToText", "0003 crlf\r\n", 3, "crlf\r"},
    {"NoFinalLineFeed", "0004 end", 4, "end"},
    {"LaterLineWins", "0005 old\n0005 new\n", 5, "new"},
    {"EscapeLineFeed", "0006 a\\nb\n", 6, "a\nb"},
    {"EscapeTab", "0006 a\\tb\n", 6, "a\tb"},
    {"EscapeBackslash", "0006 a\\\\b\n", 6, "a\\b"},
    {"UnknownEscapeDropsBoth", "0006 a\\qb\n", 6, "ab"},
    {"TrailingBackslashDropped", "0006 ab\\\n", 6, "ab"},
    {"CommentIsSkipped", "#001 comment\n", 1, std::nullopt},
    {"CommentBeforeEntry", "# header\n\n0008 after\n", 8, "after"},
    {"Utf8TextKeptAsIs", "0009 \xd0\x92 \xd1\x81\xd0\xb5\xd1\x82\xd0\xb8\n", 9,
     "\xd0\x92 \xd1\x81\xd0\xb5\xd1\x82\xd0\xb8"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LanguageEntryTest, testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// "abcd" and four spaces hold no digit and so count as number 0, just like "0000"; none of them
// may be stored.
TEST(LanguageTableTest, NumberZeroLinesAreIgnored) {
    LangPtr lang = parse("abcd text\n0000 zero\n    blank\n");
    ASSERT_NE(lang, nullptr);
    // Slot 0 alone remains, as in a table made from an empty image.
    EXPECT_EQ(lang->size, 1);
    EXPECT_EQ(lookup(lang.get(), 0), std::nullopt);
}

// The highest number need not come last: 2020 stands in the middle here and gives 2021 slots.
TEST(LanguageTableTest, SizeIsHighestNumberPlusOne) {
    LangPtr lang = parse("0010 ten\n2020 last\n0003 three\n");
    ASSERT_NE(lang, nullptr);
    EXPECT_EQ(lang->size, 2021);
    EXPECT_EQ(lookup(lang.get(), 2020), "last");
    // 2021 is the first number past the end, 65535 the largest a uint16_t can ask for, and 11 a
    // gap inside the table; each must give no string.
    EXPECT_EQ(lookup(lang.get(), 2021), std::nullopt);
    EXPECT_EQ(lookup(lang.get(), 65535), std::nullopt);
    EXPECT_EQ(lookup(lang.get(), 11), std::nullopt);
}

// Callers may look up and free without checking first whether a table was loaded.
TEST(LanguageTableTest, AbsentTableYieldsNothing) {
    EXPECT_EQ(dovLanguageGetString(nullptr, 1), nullptr);
    dovLanguageFree(nullptr);
}

TEST(LanguageTableTest, EmptyImageGivesEmptyTable) {
    LangPtr lang = parse("");
    ASSERT_NE(lang, nullptr);
    EXPECT_EQ(lang->size, 1);
}

// The image is copied into an exact-size buffer so that the sanitizer build
// catches any read past its end.
TEST(LanguageTableTest, DamagedImagesAreReadWithinBounds) {
    // The images end inside the number, right after it, or on a lone backslash whose escape has no
    // second character. The one with NUL bytes gives its length, 18, because the string would
    // otherwise end at the first NUL. The 70000 nines form one line that reads as number 9999.
    const std::string images[] = {
        "#comment without line feed",
        "00",
        "0001",
        "0001 \\",
        std::string("0001 a\0b\n0002 \xff\xfe\n\0", 18),
        std::string(5000, '\n'),
        std::string(70000, '9'),
    };
    for (const std::string& image : images) {
        std::unique_ptr<char[]> exact(new char[image.size()]);
        std::copy(image.begin(), image.end(), exact.get());
        LangPtr lang(dovLanguageParse(exact.get(), image.size()), &dovLanguageFree);
        ASSERT_NE(lang, nullptr) << image.substr(0, 20);
        EXPECT_LE(lang->size, 10000u);
    }
}

}  // namespace
