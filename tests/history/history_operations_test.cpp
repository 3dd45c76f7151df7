// Appending, reading, comparing, merging and deleting messages.
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "history_test_util.h"

using namespace historytest;

namespace {

// Gives each test an open, empty history in its own directory. A constructor cannot use ASSERT, so
// the tests that use the handle check it themselves first.
class HistoryOperations : public testing::Test {
  protected:
    HistoryOperations() : ph_(dovOpenHistory(dir_.path().c_str())) {}

    // Appends one text message per (text, time) pair.
    void add(TImHistory* ph, const std::vector<std::pair<const char*, time_t>>& messages) {
        // ASSERT needs a function returning void, and a failure leaves only this helper, not the
        // calling test.
        for (const auto& [text, time] : messages) {
            TImMessage m = message(text, time);
            ASSERT_GT(dovAddToHistory(ph, &m), 0);
        }
    }

    // The order matters: the directory must exist before the constructor opens the history, and
    // members are destroyed in reverse, so the handle closes before the directory goes.
    HistoryFixtureDir dir_;
    HistoryHandle ph_;
};

// An append returns the new number of records, so 1 and then 2. A message needs text or rich text;
// one with neither is refused with -1, as are null arguments, and the count stays at 2.
TEST_F(HistoryOperations, AppendNumbersRecordsAndRefusesEmptyMessages) {
    ASSERT_TRUE(ph_);
    TImMessage textOnly = message("text", 50, idIn, nullptr);
    EXPECT_EQ(dovAddToHistory(ph_.get(), &textOnly), 1);
    TImMessage rtfOnly{};
    rtfOnly.rtf = const_cast<char*>("{\\rtf1 x}");
    rtfOnly.time = 60;
    EXPECT_EQ(dovAddToHistory(ph_.get(), &rtfOnly), 2);
    TImMessage neither = message(nullptr, 70);
    EXPECT_EQ(dovAddToHistory(ph_.get(), &neither), -1);
    EXPECT_EQ(dovAddToHistory(ph_.get(), nullptr), -1);
    EXPECT_EQ(dovAddToHistory(nullptr, &textOnly), -1);
    EXPECT_EQ(ph_->count, 2);

    ReadResult read;
    readAll(ph_.get(), &read);
    ASSERT_EQ(read.count, 2);
    EXPECT_EQ(read.messages[0].id, 0u);
    EXPECT_EQ(read.messages[0].email, nullptr);
    EXPECT_EQ(read.messages[0].phone, nullptr);
    EXPECT_EQ(read.messages[0].rtf, nullptr);
    EXPECT_EQ(read.messages[1].id, 1u);
    EXPECT_EQ(read.messages[1].text, nullptr);
}

TEST_F(HistoryOperations, TimeZeroMeansNow) {
    ASSERT_TRUE(ph_);
    time_t before = time(nullptr);
    add(ph_.get(), {{"now", 0}, {"then", 12345}});
    ReadResult read;
    readAll(ph_.get(), &read);
    ASSERT_EQ(read.count, 2);
    // The stored time must lie between the clock readings before and after, which allows for a
    // second passing during the test.
    EXPECT_GE(read.messages[0].time, before);
    EXPECT_LE(read.messages[0].time, time(nullptr));
    EXPECT_EQ(read.messages[1].time, 12345);
}

TEST_F(HistoryOperations, ReopenCountsTheRecords) {
    ASSERT_TRUE(ph_);
    add(ph_.get(), {{"a", 1}, {"b", 2}, {"c", 3}});
    // The new handle is opened before reset closes the old one, so the count of 3 has to come from
    // what is already in the file.
    ph_.reset(dovOpenHistory(dir_.path().c_str()));
    ASSERT_TRUE(ph_);
    EXPECT_EQ(ph_->count, 3);
    TImMessage d = message("d", 4);
    EXPECT_EQ(dovAddToHistory(ph_.get(), &d), 4);
}

struct ReadCase {
    int from;
    int count;
    // The number of messages read, or -1 when the start is invalid.
    int expected;  // result of the read
    const char* texts;
};

TEST_F(HistoryOperations, ReadRanges) {
    ASSERT_TRUE(ph_);
    add(ph_.get(), {{"a", 1}, {"b", 2}, {"c", 3}});
    // With three records, starting at 3 is allowed and reads nothing, giving 0, while starting at
    // 4 or at -1 gives -1. A count beyond the end is cut: from 2 with count 5 reads just "c".
    const ReadCase cases[] = {
        {0, 10, 3, "a b c"},  // the array keeps room for 10
        {1, 1, 1, "b"},      {2, 5, 1, "c"},
        {3, 2, 0, ""},       {4, 1, -1, ""},  // cannot skip past the end
        {-1, 1, -1, ""},     {0, 0, 0, ""},
    };
    for (const ReadCase& c : cases) {
        ReadResult read;
        read.count = dovReadFromHistory(ph_.get(), c.from, c.count, &read.messages);
        // An array is handed back even when the read gives 0 or -1.
        ASSERT_NE(read.messages, nullptr) << c.from << "," << c.count;
        EXPECT_EQ(read.count, c.expected) << c.from << "," << c.count;
        EXPECT_EQ(textsOf(read), c.texts) << c.from << "," << c.count;
    }
}

// The count picks records from the end, but they come back in file order: 2 of "a b c" gives "b
// c", not "c b". Asking for 10 gives the three there are.
TEST_F(HistoryOperations, ReadBackwardGivesTheNewestOldestFirst) {
    ASSERT_TRUE(ph_);
    add(ph_.get(), {{"a", 1}, {"b", 2}, {"c", 3}});
    const std::pair<int, const char*> cases[] = {{2, "b c"}, {3, "a b c"}, {10, "a b c"}};
    for (const auto& [count, texts] : cases) {
        ReadResult read;
        read.count = dovReadBackwardFromHistory(ph_.get(), count, &read.messages);
        EXPECT_EQ(textsOf(read), texts) << count;
    }
}

// Messages are compared by content: id and toDelete do not count. A string missing on one side
// counts as a match, while two present but different strings do not, so a phone of null equals
// "+1555" but "+1666" does not.
TEST(HistoryMessages, Equality) {
    TImMessage base = message("text", 100);
    base.rtf = const_cast<char*>("{rtf}");
    base.phone = const_cast<char*>("+1555");
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(TImMessage*);
        int equal;
    };
    const Case cases[] = {
        {"only the id differs", [](TImMessage* m) { m->id = 99; }, 1},
        {"toDelete differs", [](TImMessage* m) { m->toDelete = 1; }, 1},
        {"email missing on one side", [](TImMessage* m) { m->email = nullptr; }, 1},
        {"rtf missing on one side", [](TImMessage* m) { m->rtf = nullptr; }, 1},
        {"time", [](TImMessage* m) { m->time = 101; }, 0},
        {"text", [](TImMessage* m) { m->text = const_cast<char*>("other"); }, 0},
        {"email", [](TImMessage* m) { m->email = const_cast<char*>("x@y"); }, 0},
        {"phone missing on one side", [](TImMessage* m) { m->phone = nullptr; }, 1},
        {"phone", [](TImMessage* m) { m->phone = const_cast<char*>("+1666"); }, 0},
        {"flags", [](TImMessage* m) { m->flags = 0x80; }, 0},
        {"background", [](TImMessage* m) { m->background = 0; }, 0},
        {"direction", [](TImMessage* m) { m->dir = idOut; }, 0},
    };
    for (const Case& c : cases) {
        // The copy shares its string pointers with base; a change replaces a pointer and leaves
        // base as it was.
        TImMessage changed = base;
        c.change(&changed);
        EXPECT_EQ(messagesEqual(&base, &changed), c.equal) << c.what;
        // Swapping the arguments must give the same answer, which matters for the strings missing
        // on one side.
        EXPECT_EQ(messagesEqual(&changed, &base), c.equal) << c.what;
    }
}

struct MergeCase {
    const char* what;
    std::vector<std::pair<const char*, time_t>> a;
    std::vector<std::pair<const char*, time_t>> b;
    // The expected texts in file order, separated by spaces.
    const char* merged;
};

TEST_F(HistoryOperations, MergeByTime) {
    // Records are ordered by time: a1 at 1, b5 at 5, a10 at 10, b20 at 20, a30 at 30. "same" at
    // time 5 in both files is one message and is kept once. a5 and b5 share the time but differ in
    // text, so both stay, with the one from the first file leading.
    const MergeCase cases[] = {
        {"interleaved",
         {{"a1", 1}, {"a10", 10}, {"a30", 30}},
         {{"b5", 5}, {"b20", 20}},
         "a1 b5 a10 b20 a30"},
        {"all older", {{"a10", 10}, {"a20", 20}}, {{"b1", 1}, {"b2", 2}}, "b1 b2 a10 a20"},
        {"all later", {{"a1", 1}, {"a2", 2}}, {{"b5", 5}, {"b6", 6}}, "a1 a2 b5 b6"},
        {"duplicates skipped", {{"a1", 1}, {"same", 5}}, {{"same", 5}, {"b9", 9}}, "a1 same b9"},
        {"same time, A first", {{"a5", 5}}, {{"b5", 5}}, "a5 b5"},
        {"into an empty file", {}, {{"b1", 1}}, "b1"},
    };
    int n = 0;
    for (const MergeCase& c : cases) {
        // Each case gets its own pair of files, so no records carry over.
        std::string suffix = std::to_string(n++);
        HistoryHandle a(dovOpenHistory(dir_.path("a" + suffix).c_str()));
        HistoryHandle b(dovOpenHistory(dir_.path("b" + suffix).c_str()));
        ASSERT_TRUE(a && b);
        add(a.get(), c.a);
        add(b.get(), c.b);
        std::string bBefore = fileBytes(dir_.path("b" + suffix));
        EXPECT_EQ(dovMergeHistories(a.get(), b.get()), 0) << c.what;
        ReadResult read;
        readAll(a.get(), &read);
        EXPECT_EQ(textsOf(read), c.merged) << c.what;
        // A merge renumbers by the new positions: in the interleaved case b5 had id 0 in its own
        // file and gets id 1 here.
        for (int i = 0; i < read.count; ++i) EXPECT_EQ(read.messages[i].id, unsigned(i)) << c.what;
        EXPECT_EQ(fileBytes(dir_.path("b" + suffix)), bBefore) << c.what;
        // The handle's count matches the file.
        HistoryHandle reopened(dovOpenHistory(dir_.path("a" + suffix).c_str()));
        // The reopened handle counts the records in the file afresh, so a count left stale by the
        // merge would show.
        EXPECT_EQ(reopened->count, a->count) << c.what;
    }
}

// Merging a history with itself adds nothing, whether through the same handle or a second one on
// the same file, because each message is already there. An empty source adds nothing either; these
// calls return 0 and keep the bytes, while a null source gives -1.
TEST_F(HistoryOperations, MergeThatAddsNothingLeavesTheFile) {
    ASSERT_TRUE(ph_);
    add(ph_.get(), {{"a", 1}, {"b", 2}});
    std::string before = fileBytes(dir_.path());
    EXPECT_EQ(dovMergeHistories(ph_.get(), ph_.get()), 0);
    HistoryHandle same(dovOpenHistory(dir_.path().c_str()));
    EXPECT_EQ(dovMergeHistories(ph_.get(), same.get()), 0);
    HistoryHandle empty(dovOpenHistory(dir_.path("empty").c_str()));
    EXPECT_EQ(dovMergeHistories(ph_.get(), empty.get()), 0);
    EXPECT_EQ(fileBytes(dir_.path()), before);
    EXPECT_EQ(dovMergeHistories(ph_.get(), nullptr), -1);
}

struct DeleteCase {
    const char* what;
    std::vector<unsigned int> ids;
    // The number of records left after the delete, not the number removed.
    int result;
    const char* texts;
};

TEST_F(HistoryOperations, DeleteRenumbers) {
    // Ids refer to positions before the call, so {0, 2} removes "a" and "c" and leaves "b", even
    // though "b" then becomes id 0. Unknown ids are ignored: {7, 8} leaves all three. The same id
    // given twice removes one record, leaving 2. The order of the ids does not matter either, as
    // {2, 1, 0} shows.
    const DeleteCase cases[] = {
        {"one in the middle", {1}, 2, "a c"},          {"first and last", {0, 2}, 1, "b"},
        {"ids that do not exist", {7, 8}, 3, "a b c"}, {"every record", {2, 1, 0}, 0, ""},
        {"the same id twice", {1, 1}, 2, "a c"},
    };
    int n = 0;
    for (const DeleteCase& c : cases) {
        std::string name = std::string("d").append(std::to_string(n++));
        HistoryHandle ph(dovOpenHistory(dir_.path(name).c_str()));
        ASSERT_TRUE(ph);
        add(ph.get(), {{"a", 1}, {"b", 2}, {"c", 3}});
        std::vector<unsigned int> ids = c.ids;
        EXPECT_EQ(dovDeleteFromHistory(ph.get(), ids.data(), int(ids.size())), c.result) << c.what;
        ReadResult read;
        readAll(ph.get(), &read);
        EXPECT_EQ(textsOf(read), c.texts) << c.what;
        for (int i = 0; i < read.count; ++i) EXPECT_EQ(read.messages[i].id, unsigned(i)) << c.what;
        TImMessage next = message("next", 9);
        // The append returns one more than the records left, so the handle's count must follow the
        // delete: after {1} it is 2, and the next append gives 3.
        EXPECT_EQ(dovAddToHistory(ph.get(), &next), c.result + 1) << c.what;
    }
}

// A null id list and a count of 0 are both refused with -1, and the count of 2 shows that nothing
// was removed. Deleting all records is a separate call.
TEST_F(HistoryOperations, DeleteRefusesBadArgumentsAndDeleteAllEmpties) {
    ASSERT_TRUE(ph_);
    add(ph_.get(), {{"a", 1}, {"b", 2}});
    unsigned int id = 0;
    EXPECT_EQ(dovDeleteFromHistory(ph_.get(), nullptr, 1), -1);
    EXPECT_EQ(dovDeleteFromHistory(ph_.get(), &id, 0), -1);
    EXPECT_EQ(ph_->count, 2);
    EXPECT_EQ(dovDeleteAllFromHistory(ph_.get()), 0);
    EXPECT_EQ(ph_->count, 0);
    // The format has no file header, so a history without records is a file of zero bytes and can
    // be appended to directly.
    EXPECT_EQ(fileBytes(dir_.path()), "");
    TImMessage again = message("again", 5);
    EXPECT_EQ(dovAddToHistory(ph_.get(), &again), 1);
}

// Only received messages count, and 0 means there is none. After sent at 10 the result is still 0;
// after received at 20 and sent at 30 it is 20, although the sent message is both newer and last
// in the file.
TEST_F(HistoryOperations, LastMessageTimeIgnoresSentMessages) {
    ASSERT_TRUE(ph_);
    EXPECT_EQ(dovGetLastMessageTime(ph_.get()), 0);
    TImMessage sent = message("out", 10, idOut);
    dovAddToHistory(ph_.get(), &sent);
    EXPECT_EQ(dovGetLastMessageTime(ph_.get()), 0);
    TImMessage received = message("in", 20, idIn);
    dovAddToHistory(ph_.get(), &received);
    // Reuses the sent message with a later time, which makes it the last record.
    sent.time = 30;
    dovAddToHistory(ph_.get(), &sent);
    EXPECT_EQ(dovGetLastMessageTime(ph_.get()), 20);
}

}  // namespace
