// The on-disk format, checked against golden files made from the format's
// description (golden/make_golden.py), not by this library.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "history_test_util.h"

using namespace historytest;

namespace {

// Both records together cover filled and absent strings. Absent ones must come back as null
// pointers, not as empty strings, and the ids must equal the positions in the file, 0 and 1.
TEST(HistoryFormat, ReadsEveryFieldAndBothStringOrders) {
    HistoryFixtureDir dir;
    HistoryHandle ph(dovOpenHistory(dir.copyOfGolden("all_fields.vtq").c_str()));
    ASSERT_TRUE(ph);
    ASSERT_EQ(ph->count, 2);
    ReadResult read;
    readAll(ph.get(), &read);
    ASSERT_EQ(read.count, 2);
    const TImMessage& full = read.messages[0];
    EXPECT_STREQ(full.email, "alice@example.org");
    EXPECT_STREQ(full.phone, "+15550001");
    EXPECT_STREQ(full.text, "Hi there");
    EXPECT_STREQ(full.rtf, "{\\rtf1 Hi}");
    EXPECT_EQ(full.background, 0x00FF8040);
    EXPECT_EQ(full.flags, 0x880);
    EXPECT_EQ(full.dir, idOut);
    EXPECT_EQ(full.id, 0u);
    EXPECT_EQ(full.time, 1234567890);
    EXPECT_EQ(full.toDelete, 0);
    const TImMessage& rich = read.messages[1];
    EXPECT_EQ(rich.email, nullptr);
    EXPECT_EQ(rich.phone, nullptr);
    EXPECT_EQ(rich.text, nullptr);
    EXPECT_STREQ(rich.rtf, "{\\rtf1 only rich}");
    EXPECT_EQ(rich.background, -1);
    EXPECT_EQ(rich.id, 1u);
}

// The reverse of the reading test: the same two messages are appended and the file must equal the
// same golden file. A change in field order, width or string order that reading and writing share
// would still show up here.
TEST(HistoryFormat, AppendsWriteTheGoldenBytes) {
    HistoryFixtureDir dir;
    HistoryHandle ph(dovOpenHistory(dir.path().c_str()));
    ASSERT_TRUE(ph);
    // Value initialization leaves unset strings null and unset numbers zero. The casts are needed
    // because the string fields are plain char pointers.
    TImMessage full{};
    full.email = const_cast<char*>("alice@example.org");
    full.phone = const_cast<char*>("+15550001");
    full.text = const_cast<char*>("Hi there");
    full.rtf = const_cast<char*>("{\\rtf1 Hi}");
    full.background = 0x00FF8040;
    full.flags = 0x880;
    full.dir = idOut;
    full.time = 1234567890;
    full.id = 77;  // ignored: an append numbers the record itself
    TImMessage rich{};
    // Email, phone and text stay null, so this record carries rich text alone.
    rich.rtf = const_cast<char*>("{\\rtf1 only rich}");
    rich.background = -1;
    rich.flags = 0x80;
    rich.time = 1234567900;
    EXPECT_EQ(dovAddToHistory(ph.get(), &full), 1);
    EXPECT_EQ(dovAddToHistory(ph.get(), &rich), 2);
    // The handle is still open here, so an append must have reached the file by the time it
    // returns.
    EXPECT_EQ(fileBytes(dir.path()), goldenBytes("all_fields.vtq"));
}

TEST(HistoryFormat, NewFileIsPrivateAndEmpty) {
    HistoryFixtureDir dir;
    HistoryHandle ph(dovOpenHistory(dir.path().c_str()));
    ASSERT_TRUE(ph);
    EXPECT_EQ(ph->count, 0);
    struct stat st;
    ASSERT_EQ(stat(dir.path().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    TImMessage hello = message("hello", 1000000000, idIn, nullptr);
    EXPECT_EQ(dovAddToHistory(ph.get(), &hello), 1);
    EXPECT_EQ(fileBytes(dir.path()), goldenBytes("hello.vtq"));
}

// Three records merged with two give five in the first file, while the second keeps its bytes. The
// delete then removes the middle one of three and returns the 2 that remain.
TEST(HistoryFormat, MergeAndDeleteWriteTheGoldenBytes) {
    HistoryFixtureDir dir;
    HistoryHandle a(dovOpenHistory(dir.copyOfGolden("three.vtq").c_str()));
    HistoryHandle b(dovOpenHistory(dir.copyOfGolden("two_later.vtq").c_str()));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(dovMergeHistories(a.get(), b.get()), 0);
    EXPECT_EQ(a->count, 5);
    EXPECT_EQ(fileBytes(dir.path("three.vtq")), goldenBytes("merged.vtq"));
    EXPECT_EQ(fileBytes(dir.path("two_later.vtq")), goldenBytes("two_later.vtq"));

    // The copy made above now holds the merged records, so the delete starts from fresh bytes
    // under another name.
    writeBytes(dir.path("other.vtq"), goldenBytes("three.vtq"));
    HistoryHandle c(dovOpenHistory(dir.path("other.vtq").c_str()));
    ASSERT_TRUE(c);
    unsigned int ids[] = {1};
    EXPECT_EQ(dovDeleteFromHistory(c.get(), ids, 1), 2);
    EXPECT_EQ(fileBytes(dir.path("other.vtq")), goldenBytes("three_without_1.vtq"));
}

// Every damaged file holds the record "hello" and then damage.
struct DamagedCase {
    const char* file;
    const char* what;
};

// The kinds of damage differ, but each file must be cut back to the same contents, those of
// hello.vtq.
const DamagedCase kDamaged[] = {
    {"cut_record.vtq", "last record cut short"},
    {"cut_length.vtq", "length word cut short"},
    {"negative_length.vtq", "negative length word"},
    {"huge_length.vtq", "length word past the end of the file"},
    {"length_mismatch.vtq", "length word disagrees with the string lengths"},
    {"negative_string.vtq", "negative string length"},
};

class DamagedHistory : public testing::TestWithParam<DamagedCase> {};

// Opening a damaged file succeeds and repairs it: the complete old bytes go to a numbered copy
// beside it, and the file itself is cut back to the last good record. Later appends must then
// continue from that record.
TEST_P(DamagedHistory, OpensWithTheRecordsBeforeTheDamageAndKeepsACopy) {
    HistoryFixtureDir dir;
    std::string path = dir.copyOfGolden(GetParam().file);
    // Taken before the open, because the open rewrites the file.
    std::string damaged = fileBytes(path);
    HistoryHandle ph(dovOpenHistory(path.c_str()));
    ASSERT_TRUE(ph) << GetParam().what;
    EXPECT_EQ(ph->count, 1);
    EXPECT_EQ(fileBytes(path + ".damaged.1"), damaged);
    EXPECT_EQ(fileBytes(path), goldenBytes("hello.vtq"));

    // New messages stay readable after the records kept.
    TImMessage next = message("after the damage", 1000000005);
    EXPECT_EQ(dovAddToHistory(ph.get(), &next), 2);
    ReadResult read;
    readAll(ph.get(), &read);
    EXPECT_EQ(textsOf(read), "hello after the damage");
    // Numbering goes on from the one record kept, so the new one is at position 1.
    EXPECT_EQ(read.messages[1].id, 1u);

    // A second damaged open keeps the earlier copy and makes another.
    ph.reset();
    // The handle is closed first, then the damage is put back to make the next open repair it
    // again.
    writeBytes(path, damaged);
    ph.reset(dovOpenHistory(path.c_str()));
    ASSERT_TRUE(ph);
    // The number moves on to 2 because copy 1 exists; overwriting it would lose the earlier
    // evidence.
    EXPECT_EQ(fileBytes(path + ".damaged.1"), damaged);
    EXPECT_EQ(fileBytes(path + ".damaged.2"), damaged);
}

INSTANTIATE_TEST_SUITE_P(GoldenFiles, DamagedHistory, testing::ValuesIn(kDamaged),
                         [](const testing::TestParamInfo<DamagedCase>& info) {
                             // "cut_record.vtq" gives "CutRecord".
                             std::string name;
                             bool upper = true;
                             // Stops at the first dot, so a file name without one would run past
                             // its end.
                             for (const char* p = info.param.file; *p != '.'; ++p) {
                                 if (*p == '_') {
                                     upper = true;
                                     continue;
                                 }
                                 // Shifts a lower-case letter to upper case: 'c' is 99, and 99 -
                                 // 97 + 65 gives 67, 'C'. The letter after an underscore must
                                 // therefore be lower case.
                                 name += upper ? static_cast<char>(*p - 'a' + 'A') : *p;
                                 upper = false;
                             }
                             return name;
                         });

}  // namespace
