// A kill in the middle of a rewrite, and a full disk, never lose what the
// file held.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>

#include "atomic_file.h"
#include "forked_child.h"
#include "history_test_util.h"

using namespace historytest;

namespace {

// Large enough that a rewrite takes several writes.
constexpr int kMessages = 300;
// With 300 messages this gives each history 1.8 million characters of text.
const std::string kLongText(6000, 'x');

struct Operation {
    const char* name;
    // Runs the operation on the history at `path` (a second history at
    // `other` is there for merging); returns the operation's result.
    int (*run)(const std::string& path, const std::string& other);
    bool writesRecords;  // false when the new file is empty
};

// Removes three existing records out of 300, so a success returns the 297 left. The value -2 marks
// a failed open and stays distinct from the library's own -1.
int deleteSome(const std::string& path, const std::string&) {
    HistoryHandle ph(dovOpenHistory(path.c_str()));
    unsigned int ids[] = {0, 5, 200};
    return ph ? dovDeleteFromHistory(ph.get(), ids, 3) : -2;
}

// Merges the second history into the first; only the file at `path` is expected to change.
int mergeOther(const std::string& path, const std::string& other) {
    HistoryHandle a(dovOpenHistory(path.c_str()));
    HistoryHandle b(dovOpenHistory(other.c_str()));
    return a && b ? dovMergeHistories(a.get(), b.get()) : -2;
}

int deleteAll(const std::string& path, const std::string&) {
    HistoryHandle ph(dovOpenHistory(path.c_str()));
    return ph ? dovDeleteAllFromHistory(ph.get()) : -2;
}

const Operation kOperations[] = {
    {"delete", deleteSome, true},
    {"merge", mergeOther, true},
    {"delete all", deleteAll, false},
};

class HistoryDurability : public testing::Test {
  protected:
    void SetUp() override {
        fill(dir_.path(), 0);
        fill(dir_.path("other.vtq"), 1);  // interleaves with the first
        original_ = fileBytes(dir_.path());
    }

    // Message i gets time 1000 + 2 * i + offset: offset 0 gives 1000, 1002, 1004 and offset 1
    // gives 1001, 1003, 1005, so a merge has to alternate between the files. The leading number
    // makes each text in a file different.
    static void fill(const std::string& path, int offset) {
        HistoryHandle ph(dovOpenHistory(path.c_str()));
        ASSERT_TRUE(ph);
        for (int i = 0; i < kMessages; ++i) {
            std::string text = std::to_string(i) + kLongText;
            TImMessage m = message(text.c_str(), 1000 + 2 * i + offset);
            ASSERT_EQ(dovAddToHistory(ph.get(), &m), i + 1);
        }
    }

    // The contents the operation gives when nothing stops it.
    std::string contentsAfter(const Operation& op) {
        // Works on a copy, so the history under test keeps its original bytes.
        std::string copy = dir_.path("expected.vtq");
        writeBytes(copy, original_);
        EXPECT_GE(op.run(copy, dir_.path("other.vtq")), 0) << op.name;
        return fileBytes(copy);
    }

    HistoryFixtureDir dir_;
    std::string original_;
};

// The hook is a plain function and cannot capture the step, so the step reaches it through this
// variable.
AtomicFileStep killAt;

// SIGKILL cannot be caught, so no destructor or clean-up code runs after the chosen step, as in a
// real sudden death.
void killAtChosenStep(AtomicFileStep step, size_t) {
    if (step == killAt) (void)raise(SIGKILL);  // the parent checks how the child ended
}

// Each operation is first run undisturbed to learn its final bytes, then repeated in a child that
// dies at one step. Up to the rename the old file must be intact; from the rename on, the new one
// must be complete.
TEST_F(HistoryDurability, KillDuringARewriteLeavesTheOldOrTheNewFileWhole) {
    const struct {
        AtomicFileStep step;
        bool renamed;
    } steps[] = {
        {AtomicFileStep::Wrote, false},
        {AtomicFileStep::Synced, false},
        {AtomicFileStep::Renamed, true},
    };
    for (const Operation& op : kOperations) {
        std::string expected = contentsAfter(op);
        // If an operation changed nothing, the old and the new file could not be told apart below.
        ASSERT_NE(expected, original_) << op.name;
        for (const auto& s : steps) {
            // Deleting everything writes no record, so the child would never reach this step and
            // would not be killed.
            if (s.step == AtomicFileStep::Wrote && !op.writesRecords) continue;
            // The previous round may have left the new contents in place.
            writeBytes(dir_.path(), original_);
            kivtest::ChildOutcome outcome = kivtest::runInChild([&] {
                killAt = s.step;
                setAtomicFileTestHook(killAtChosenStep);
                // This exit code counts only when the kill did not happen; the signal check then
                // fails.
                return op.run(dir_.path(), dir_.path("other.vtq")) >= 0 ? 0 : 1;
            });
            ASSERT_EQ(outcome.signal, SIGKILL) << op.name;
            std::string after = fileBytes(dir_.path());
            EXPECT_EQ(after == expected, s.renamed) << op.name;
            EXPECT_EQ(after == original_, !s.renamed) << op.name;
            // Before the rename the killed child leaves its temporary behind; the rename turns
            // that temporary into the history itself.
            EXPECT_EQ(kivtest::temporariesOf(dir_.path()).size(), s.renamed ? 0u : 1u) << op.name;
            // Opening clears away the leftover temporary but must not touch the history's bytes.
            HistoryHandle ph(dovOpenHistory(dir_.path().c_str()));
            ASSERT_TRUE(ph);
            EXPECT_EQ(fileBytes(dir_.path()), after) << op.name << ": reopening changed the file";
            EXPECT_TRUE(kivtest::temporariesOf(dir_.path()).empty())
                << op.name << ": the killed writer's temporary is still there";
        }
    }
}

TEST_F(HistoryDurability, FullDiskFailsTheWriteAndKeepsTheFile) {
    const size_t size = original_.size();
    // Each limit is chosen to break its write part way: the appended record exceeds 6000 bytes but
    // finds room for 100, the delete keeps 297 of 300 records but may write only half the size,
    // and the merge needs about twice the size it is allowed.
    const struct {
        const char* what;
        size_t limit;
        std::function<int()> body;
    } cases[] = {
        // The record starts to be written, then the disk is full.
        {"append", size + 100,
         [&] {
             HistoryHandle ph(dovOpenHistory(dir_.path().c_str()));
             TImMessage m = message(kLongText.c_str(), 99999);
             // Exit code 1 means the append did not fail as expected; 2 means it failed but the
             // handle's count or the readable records changed.
             if (!ph || dovAddToHistory(ph.get(), &m) != -1) return 1;
             ReadResult read;
             readAll(ph.get(), &read);
             return ph->count == kMessages && read.count == kMessages ? 0 : 2;
         }},
        {"delete", size / 2, [&] { return deleteSome(dir_.path(), "") == -1 ? 0 : 1; }},
        {"merge", size,
         [&] { return mergeOther(dir_.path(), dir_.path("other.vtq")) == -1 ? 0 : 1; }},
    };
    for (const auto& c : cases) {
        // The limit applies in a child process, so the parent can still write normally afterwards.
        kivtest::ChildOutcome outcome = kivtest::runWithFileSizeLimit(c.limit, c.body);
        EXPECT_TRUE(outcome.exited) << c.what;
        EXPECT_EQ(outcome.exitCode, 0) << c.what;
        // For the append this also shows that the part of the record already written was taken
        // back.
        EXPECT_EQ(fileBytes(dir_.path()), original_) << c.what;
    }
    // Without the limit the same file takes new messages again.
    HistoryHandle ph(dovOpenHistory(dir_.path().c_str()));
    ASSERT_TRUE(ph);
    TImMessage m = message("fits", 99999);
    EXPECT_EQ(dovAddToHistory(ph.get(), &m), kMessages + 1);
}

TEST_F(HistoryDurability, DamagedFileIsNotCutWhenItsCopyCannotBeWritten) {
    // The length 3 is needed because the bytes begin with a zero; without it the string would end
    // before the first byte.
    std::string damaged = original_ + std::string("\x00\x00\x01", 3);
    writeBytes(dir_.path(), damaged);
    // Half the size leaves no room for the copy, so the open must fail. Cutting the file anyway
    // would lose the damaged bytes for good.
    kivtest::ChildOutcome outcome = kivtest::runWithFileSizeLimit(damaged.size() / 2, [&] {
        HistoryHandle ph(dovOpenHistory(dir_.path().c_str()));
        return ph ? 1 : 0;
    });
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(fileBytes(dir_.path()), damaged);
}

}  // namespace
