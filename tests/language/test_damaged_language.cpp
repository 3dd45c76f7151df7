// A small language file damaged in every way a crash or a disk can: cut at
// every length, every byte replaced, and lines of absurd length. Reading it
// keeps every entry whose line the damage did not touch.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "file_bytes.h"
#include "language.h"
#include "text_damage.h"

namespace {

namespace fs = std::filesystem;
using LangPtr = std::unique_ptr<TLang, decltype(&dovLanguageFree)>;

// One line of the file: its number (0 for a comment), its text, the line.
struct Line {
    uint16_t number;
    const char* text;
    const char* line;
};

// No two numbers share a digit in any position, and no text holds a digit, so
// a damaged byte cannot turn one whole line's number into another's.
const std::vector<Line> kLines = {
    {0, nullptr, "# Kiv texts"},
    {1234, "Online", "1234\tOnline"},
    {5678, "Away: back\nsoon", "5678\tAway: back\\nsoon"},
    {9012, "Do not disturb\tnow", "9012 Do not disturb\\tnow"},
    {3456, "a \\ b", "3456\ta \\\\ b"},
    {7890, "Last", "7890\tLast"},
};

std::string fileOf(const std::vector<Line>& lines) {
    std::string text;
    for (const Line& line : lines) text += std::string(line.line) + "\n";
    return text;
}

// Every entry whose line `keeps` accepts has its text; the table stays within
// the four digits a number can have.
template <typename Keeps>
void expectKeeps(const TLang* lang, Keeps keeps) {
    ASSERT_NE(lang, nullptr);
    EXPECT_LE(lang->size, 10000u);
    for (size_t i = 0; i < kLines.size(); ++i) {
        if (kLines[i].number != 0 && keeps(i)) {
            const char* text = dovLanguageGetString(lang, kLines[i].number);
            EXPECT_STREQ(text, kLines[i].text) << "line " << i;
        }
    }
}

class DamagedLanguage : public testing::Test {
  protected:
    DamagedLanguage() : dir_("kiv-language") {}

    // Writes `bytes` as a new language file and reads it back.
    LangPtr readFile(const std::string& bytes) {
        const fs::path path = fs::path(dir_.path()) / ("case" + std::to_string(++cases_));
        kivtest::writeBytes(path, bytes);
        return LangPtr(dovLanguageOpenLangFile(path.c_str()), &dovLanguageFree);
    }

    kivtest::TemporaryDirectory dir_;
    int cases_ = 0;
};

TEST_F(DamagedLanguage, CutAtEveryLengthKeepsTheWholeLines) {
    const std::string whole = fileOf(kLines);
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
        const size_t wholeLines = kivtest::lineOf(whole, length);
        LangPtr lang = readFile(whole.substr(0, length));
        expectKeeps(lang.get(), [&](size_t i) { return i < wholeLines; });
    }
}

// A damaged byte spoils its own line and, when it hides that line's end, the
// next one; every other entry is read as it stands.
TEST(DamagedLanguageImage, EveryByteReplacedKeepsTheLinesAroundIt) {
    const std::string whole = fileOf(kLines);
    kivtest::forEachReplacedByte(
        whole, std::string("0123456789\0\t\n\r #\\", 17), [&](const kivtest::ReplacedByte& damage) {
            SCOPED_TRACE(damage.label());
            LangPtr lang(dovLanguageParse(damage.text.data(), damage.text.size()),
                         &dovLanguageFree);
            expectKeeps(lang.get(),
                        [&](size_t i) { return i != damage.line && i != damage.line + 1; });
            return !::testing::Test::HasFailure();
        });
}

TEST(DamagedLanguageImage, AbsurdLinesBetweenWholeOnes) {
    std::string manyTopNumbers;
    for (int i = 0; i < 100000; ++i) manyTopNumbers += "9999 x\n";
    const std::vector<kivtest::Filler> fillers = {
        {"a text of 4 MiB", "0042\t" + std::string(4 << 20, 't') + "\n"},
        {"4 MiB without a line end, then one", std::string(4 << 20, 'x') + "\n"},
        {"a number of five digits", "99999 x\n"},
        {"100000 lines of the highest number", manyTopNumbers},
        {"a line of NUL bytes", std::string(1000, '\0') + "\n"},
        {"carriage returns only", std::string(1000, '\r') + "\n"},
        {"a lone backslash at the end of a text", "0042\tx\\\n"},
    };
    const std::vector<Line> before(kLines.begin(), kLines.begin() + 3);
    const std::vector<Line> after(kLines.begin() + 3, kLines.end());
    for (const kivtest::Filler& filler : fillers) {
        SCOPED_TRACE(filler.name);
        const std::string image = fileOf(before) + filler.text + fileOf(after);
        LangPtr lang(dovLanguageParse(image.data(), image.size()), &dovLanguageFree);
        expectKeeps(lang.get(), [](size_t) { return true; });
    }
}

}  // namespace
