// A small settings file damaged in every way a crash or a disk can: cut at
// every length, every byte replaced by every other value, and lines of absurd
// length. Reading it keeps every line that the damage did not touch.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"
#include "settings_test_util.h"
#include "text_damage.h"

using namespace settingstest;

namespace {

// One line of the file: the key's path, its value, and the line as written.
struct Line {
    const char* path;
    const char* value;
    const char* text;
};

// "messages/font" begins "messages/fontSize", as keys of one section often do.
const std::vector<Line> kLines = {
    {"messages/font", "Helvetica", "messages/font=Helvetica"},
    {"messages/fontSize", "12", "messages/fontSize=12"},
    {"groups/3/expanded", "Y", "groups/3/expanded=Y"},
    {"lastStatus", "1", "lastStatus=1"},
    {"statusDescription", "at work\nback at 5", "statusDescription=at work\\nback at 5"},
    {"my key", "a=b # c", "my\\ key=a=b # c"},
    {"showTabsConfirmDialog", "N", "showTabsConfirmDialog=N"},
};

class DamagedSettings : public testing::Test {
  protected:
    DamagedSettings() : dir_("kiv-settings"), path_(dir_.path() + "/data.vtq") {}

    static std::string fileOf(const std::vector<Line>& lines) {
        std::string text;
        for (const Line& line : lines) text += std::string(line.text) + "\n";
        return text;
    }

    // Reads `bytes` as a settings file into a new tree and checks that every
    // line `keeps` accepts has its value.
    template <typename Keeps>
    void expectKeeps(const std::string& bytes, const std::vector<Line>& lines, Keeps keeps) {
        // A new file for each case: truncating one in place costs the file
        // system a flush each time.
        ASSERT_TRUE(std::remove(path_.c_str()) == 0 || errno == ENOENT) << path_;
        writeBytes(path_, bytes);
        SettingsHandle st = newTree();
        const int result = dovSettingsRead(st.get(), path_.c_str());
        EXPECT_TRUE(result == 0 || result == -1) << result;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (keeps(i)) {
                EXPECT_EQ(valueAt(st.get(), lines[i].path), lines[i].value) << "line " << i;
            }
        }
    }

    kivtest::TemporaryDirectory dir_;
    std::string path_;
};

TEST_F(DamagedSettings, CutAtEveryLengthKeepsTheWholeLines) {
    const std::string whole = fileOf(kLines);
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
        const std::string cut = whole.substr(0, length);
        const size_t wholeLines = kivtest::lineOf(cut, cut.size());
        expectKeeps(cut, kLines, [&](size_t i) { return i < wholeLines; });
    }
}

// A damaged byte can spoil its own line and, by hiding that line's end or its
// "=", the next one; every other line is read as it stands. No key here is the
// beginning of another, so that a damaged byte cannot turn one whole line's key
// into another's.
TEST_F(DamagedSettings, EveryByteReplacedKeepsTheLinesAroundIt) {
    const std::vector<Line> lines(kLines.begin() + 1, kLines.end());
    const std::string whole = fileOf(lines);
    kivtest::forEachReplacedByte(
        whole, std::string("\0\t\n\r #/=\\", 9), [&](const kivtest::ReplacedByte& damage) {
            SCOPED_TRACE(damage.label());
            expectKeeps(damage.text, lines,
                        [&](size_t i) { return i != damage.line && i != damage.line + 1; });
            return !HasFailure();
        });
}

TEST_F(DamagedSettings, AbsurdLinesBetweenWholeOnes) {
    const std::vector<kivtest::Filler> fillers = {
        {"a key of 256 KiB", std::string(256 << 10, 'k') + "=v\n"},
        {"a value of 256 KiB", "huge=" + std::string(256 << 10, 'v') + "\n"},
        {"256 KiB without a line end, then one", std::string(256 << 10, 'x') + "\n"},
        {"100000 empty lines", std::string(100000, '\n')},
        {"100000 comment lines",
         [] {
             std::string comments;
             for (int i = 0; i < 100000; ++i) comments += "# comment\n";
             return comments;
         }()},
        {"a line of NUL bytes", std::string(1000, '\0') + "\n"},
    };
    const std::vector<Line> before(kLines.begin(), kLines.begin() + 3);
    const std::vector<Line> after(kLines.begin() + 3, kLines.end());
    for (const kivtest::Filler& filler : fillers) {
        SCOPED_TRACE(filler.name);
        // The filler may swallow the line that follows it (a key without "=").
        expectKeeps(fileOf(before) + filler.text + fileOf(after), kLines,
                    [&](size_t i) { return i != before.size(); });
    }
}

}  // namespace
