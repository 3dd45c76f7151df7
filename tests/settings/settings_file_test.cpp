// Writing and reading settings files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "settings_test_util.h"

using namespace settingstest;

namespace {

// Gives each test its own directory and a path in it where no file exists yet.
class SettingsFile : public testing::Test {
  protected:
    SettingsFile() : dir_("kiv-settings"), path_(dir_.path() + "/data.vtq") {}

    kivtest::TemporaryDirectory dir_;
    std::string path_;
};

// Sections come first, in the order they were made, then the top-level keys in theirs. The line
// feed inside statusDescription is written as a backslash and an n, so that each key stays on one
// line.
const char kWorkedExample[] =
    "messages/fontName=Helvetica\n"
    "groups/3/expanded=Y\n"
    "lastStatus=1\n"
    "statusDescription=at work\\nback at 5\n"
    "showTabsConfirmDialog=N\n";

// The keys are set in mixed order, lastStatus before any section, to show that the writer does the
// grouping and not the caller.
TEST_F(SettingsFile, WritesEachSubtreeBeforeItsParentsKeys) {
    SettingsHandle st = newTree();
    dovSettingsSet(st.get(), "lastStatus", "1");
    dovSettingsSet(st.get(), "messages/fontName", "Helvetica");
    dovSettingsSet(st.get(), "groups/3/expanded", "Y");
    dovSettingsSet(st.get(), "statusDescription", "at work\nback at 5");
    dovSettingsSet(st.get(), "showTabsConfirmDialog", "N");
    ASSERT_EQ(dovSettingsWrite(st.get(), path_.c_str()), 0);
    EXPECT_EQ(fileBytes(path_), kWorkedExample);
    struct stat info;
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SettingsFile, ReadingBuildsTheSameTree) {
    writeBytes(path_, kWorkedExample);
    SettingsHandle st = newTree();
    ASSERT_EQ(dovSettingsRead(st.get(), path_.c_str()), 0);
    // Checked with ASSERT because the entries are indexed next; section_last is the number of
    // sections in use, and val_last below does the same for values.
    ASSERT_EQ(st->data.section_last, 2);
    EXPECT_STREQ(st->data.section[0].name, "messages");
    EXPECT_STREQ(st->data.section[1].name, "groups");
    ASSERT_EQ(st->data.val_last, 3);
    EXPECT_STREQ(st->data.val[0].name, "lastStatus");
    EXPECT_STREQ(st->data.val[1].name, "statusDescription");
    EXPECT_STREQ(st->data.val[2].name, "showTabsConfirmDialog");
    EXPECT_EQ(valueAt(st.get(), "statusDescription"), "at work\nback at 5");
    // The reader makes the nested sections named in a path as it goes.
    EXPECT_EQ(valueAt(st.get(), "groups/3/expanded"), "Y");
}

// Each key or value holds something the format itself uses: the separator, the comment sign, a
// space, a backslash or a control character. An empty value must also come back as empty and not
// as absent.
TEST_F(SettingsFile, EscapedBytesSurviveAWriteAndARead) {
    const std::pair<const char*, const char*> keys[] = {
        {"data", "tab\tline\ncr\rslash\\end"},
        {"my key", "v"},
        {"a=b", "v"},
        {"hash#name", "v # = kept"},
        {"utf8", "\xd0\x9f\xd1\x80\xd0\xb8"},
        {"empty", ""},
        {"back\\slash\tname", "v"},
    };
    SettingsHandle st = newTree();
    for (const auto& [key, value] : keys) dovSettingsSet(st.get(), key, value);
    ASSERT_EQ(dovSettingsWrite(st.get(), path_.c_str()), 0);
    // A space in a key has to be escaped, since the reader drops plain spaces before the equals
    // sign.
    EXPECT_NE(fileBytes(path_).find("my\\ key=v\n"), std::string::npos);
    SettingsHandle back = newTree();
    ASSERT_EQ(dovSettingsRead(back.get(), path_.c_str()), 0);
    for (const auto& [key, value] : keys) EXPECT_EQ(valueAt(back.get(), key), value) << key;
    // The count shows that no key was split in two or added on the way.
    EXPECT_EQ(back->data.val_last, int(std::size(keys)));
}

// A key without data keeps its line, and its value reads back as an empty string.
TEST_F(SettingsFile, KeyWithNullDataIsWrittenEmpty) {
    SettingsHandle st = newTree();
    dovSettingsSet(st.get(), "gone", nullptr);
    ASSERT_EQ(dovSettingsWrite(st.get(), path_.c_str()), 0);
    EXPECT_EQ(fileBytes(path_), "gone=\n");
}

struct ReadCase {
    const char* what;
    std::string file;
    int result;
    std::vector<std::pair<const char*, const char*>> expected;  // path, value
};

TEST_F(SettingsFile, ParserCases) {
    // A key is gathered until an equals sign, across line ends: in "ab#c\nd=1" the reader keeps
    // ab, skips the comment with its line feed, adds d and stores "abd". A result of -1 does not
    // undo or stop the reading: after the bad line "=2", both a and b are there.
    const ReadCase cases[] = {
        {"spaces before = dropped, after kept",
         "  fontName = Helvetica\n",
         0,
         {{"fontName", " Helvetica"}}},
        {"Windows line ends keep a carriage return",
         "a=1\r\nb=2\r\n",
         0,
         {{"a", "1\r"}, {"b", "2\r"}}},
        {"comment line", "# a=1\nb=2\n", 0, {{"a", "<none>"}, {"b", "2"}}},
        {"comment after key bytes joins the next line", "ab#c\nd=1\n", 0, {{"abd", "1"}}},
        {"line starting with =", "a=1\n=2\nb=3\n", -1, {{"a", "1"}, {"b", "3"}}},
        {"blank lines at the end", "a=1\n\n\n  \n", 0, {{"a", "1"}}},
        {"key without = at the end", "a=1\nlast", 0, {{"last", ""}}},
        {"line without = joins the next key", "ab\ncd=1\n", 0, {{"abcd", "1"}}},
        {"lone backslash at the end of a key", "a=1\nb\\", -1, {{"a", "1"}}},
        {"backslash at the end of a value", "a=x\\", 0, {{"a", "x"}}},
        {"escapes in keys", "a\\ b\\=c\\#d\\te=1\n", 0, {{"a b=c#d\te", "1"}}},
        {"later line wins", "a=1\na=2\n", 0, {{"a", "2"}}},
        {"path in a key", "s//t/k=v\n", 0, {{"s/t/k", "v"}}},
        {"empty file", "", 0, {}},
        {"value keeps = and #", "a=b=c#d\n", 0, {{"a", "b=c#d"}}},
    };
    for (const ReadCase& c : cases) {
        writeBytes(path_, c.file);
        SettingsHandle st = newTree();
        // Reading adds to the tree it is given, so a key the file does not mention must survive,
        // even when the result is -1.
        dovSettingsSet(st.get(), "untouched", "yes");
        EXPECT_EQ(dovSettingsRead(st.get(), path_.c_str()), c.result) << c.what;
        for (const auto& [key, value] : c.expected) {
            EXPECT_EQ(valueAt(st.get(), key), value) << c.what << ": " << key;
        }
        EXPECT_EQ(valueAt(st.get(), "untouched"), "yes") << c.what;
    }
}

// A failed open must report -1 before anything in the tree changes.
TEST_F(SettingsFile, MissingFileFailsAndLeavesTheTree) {
    SettingsHandle st = newTree();
    dovSettingsSet(st.get(), "a", "1");
    EXPECT_EQ(dovSettingsRead(st.get(), (dir_.path() + "/missing").c_str()), -1);
    EXPECT_EQ(dovSettingsRead(st.get(), dir_.path().c_str()), -1);  // a directory
    EXPECT_EQ(valueAt(st.get(), "a"), "1");
    // Writing does not make missing parent directories, so the caller needs them in place first.
    EXPECT_EQ(dovSettingsWrite(st.get(), (dir_.path() + "/no/such/dir/x").c_str()), -1);
}

}  // namespace
