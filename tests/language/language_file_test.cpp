/*
 * Loads language files from disk through dovLanguageOpenLangFile and checks both the loader and
 * the two translation files of the source tree. The first fixture writes small made-up files into
 * a temporary directory, opens them and looks strings up by number. The parameterized fixture runs
 * once for each shipped language: one test reads the table and looks up the strings the program
 * uses, the other reads the raw lines, because a malformed line can still parse without an error.
 * Tables are held in a smart pointer that frees them with dovLanguageFree.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "child_process.h"
#include "file_bytes.h"
#include "language.h"
#include "string_numbers.h"

namespace {

namespace fs = std::filesystem;
using LangPtr = std::unique_ptr<TLang, decltype(&dovLanguageFree)>;

// A null result stays a null pointer, which the tests compare against, and unique_ptr then skips
// its deleter.
LangPtr openTable(const fs::path& path) {
    return LangPtr(dovLanguageOpenLangFile(path.c_str()), &dovLanguageFree);
}

// gtest builds a new fixture for each test, so a file written by one test is not shared with
// another.
class LanguageFileTest : public testing::Test {
  protected:
    fs::path dir() const { return dir_.path(); }

    fs::path write(const std::string& name, const std::string& contents) {
        fs::path path = dir() / name;
        kivtest::writeBytes(path, contents);
        return path;
    }

    kivtest::TemporaryDirectory dir_{"kiv-lang"};
};

TEST_F(LanguageFileTest, ReadsFileWithoutFinalLineFeed) {
    LangPtr lang = openTable(write("english", "# texts\n0351\tOnline\n0001\tOK"));
    ASSERT_NE(lang, nullptr);
    // The size follows the highest number, 351 + 1 = 352, although number 1 comes later in the
    // file.
    EXPECT_EQ(lang->size, 352);
    EXPECT_STREQ(dovLanguageGetString(lang.get(), 351), "Online");
    EXPECT_STREQ(dovLanguageGetString(lang.get(), 1), "OK");
}

// An empty file is a table without strings, unlike an unreadable path, which gives null.
TEST_F(LanguageFileTest, EmptyFileGivesEmptyTable) {
    LangPtr lang = openTable(write("empty", ""));
    ASSERT_NE(lang, nullptr);
    EXPECT_EQ(dovLanguageGetString(lang.get(), 1), nullptr);
}

TEST_F(LanguageFileTest, UnreadablePathsGiveNoTable) {
    EXPECT_EQ(openTable(dir() / "missing"), nullptr);
    // A directory exists but holds no text to read, so it must fail like a missing file.
    EXPECT_EQ(openTable(dir()), nullptr);
    EXPECT_EQ(dovLanguageOpenLangFile(nullptr), nullptr);
}

// Binary garbage must neither crash nor give numbers outside 1..9999.
TEST_F(LanguageFileTest, GarbageFileIsReadSafely) {
    std::string garbage;
    // 7919 is odd, so each run of 256 steps yields every byte value once, line feeds, NULs and
    // digits included.
    for (int i = 0; i < 65536; ++i) garbage += static_cast<char>((i * 7919 + 13) & 0xff);
    LangPtr lang = openTable(write("garbage", garbage));
    ASSERT_NE(lang, nullptr);
    // Four digits reach 9999 at most, and the size is the highest number plus one.
    EXPECT_LE(lang->size, 10000u);
}

// Walks the text one sequence at a time: the lead byte tells how many continuation bytes must
// follow. Leads 0x80 to 0xc1 and from 0xf5 up are refused. For "\xd0\x92" the lead 0xd0 asks for
// one more byte, 0x92 & 0xc0 is 0x80, and i moves on by 2.
bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        size_t extra = lead < 0x80                   ? 0
                       : lead >= 0xc2 && lead < 0xe0 ? 1
                       : lead >= 0xe0 && lead < 0xf0 ? 2
                       : lead >= 0xf0 && lead < 0xf5 ? 3
                                                     : SIZE_MAX;
        // Refuses a sequence cut off by the end of the text, so text[i + k] below stays in range.
        if (extra == SIZE_MAX || text.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}

class ShippedLanguageTest : public testing::TestWithParam<const char*> {
  protected:
    // Without KIV_SOURCE_DIR the path is relative, so the test must then run from the top of the
    // source tree.
    fs::path path() const {
        const char* source = std::getenv("KIV_SOURCE_DIR");
        return fs::path(source != nullptr ? source : ".") / "resources" / "lng" / GetParam();
    }
};

TEST_P(ShippedLanguageTest, HasEveryUsedString) {
    LangPtr lang = openTable(path());
    ASSERT_NE(lang, nullptr) << path();
    for (uint16_t number : lng::kUsedStringNumbers) {
        const char* text = dovLanguageGetString(lang.get(), number);
        // Must stop the test here, since the checks below read the text and cannot take null.
        ASSERT_NE(text, nullptr) << "missing string " << number;
        EXPECT_STRNE(text, "") << "empty string " << number;
        EXPECT_TRUE(isValidUtf8(text)) << "string " << number;
    }
}

// An entry line that is not "NNNN<tab>text" would silently change its number.
TEST_P(ShippedLanguageTest, EveryEntryLineHasFourDigitsAndTab) {
    std::ifstream in(path());
    ASSERT_TRUE(in) << path();
    std::string line;
    // Skipped lines are counted too, so row is the line number an editor shows.
    for (int row = 1; std::getline(in, line); ++row) {
        if (line.empty() || line[0] == '#') continue;
        // Four digits, the tab and at least one character of text make 6; stopping here also keeps
        // the indexing below within the line.
        ASSERT_GE(line.size(), 6u) << "line " << row;
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(isdigit(line[k])) << "line " << row;
        EXPECT_EQ(line[4], '\t') << "line " << row;
        // getline removes only the line feed, and the parser would keep a carriage return as part
        // of the text.
        EXPECT_EQ(line.find('\r'), std::string::npos) << "line " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedLanguageTest, testing::Values("russian", "english"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
