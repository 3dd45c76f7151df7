// A kill or a full disk during a settings write keeps the old file whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "atomic_file.h"
#include "child_process.h"
#include "forked_child.h"
#include "settings_test_util.h"

using namespace settingstest;

namespace {

// Each test starts from a complete settings file at path_, with its bytes kept in old_ as the
// measure of an untouched file.
class SettingsDurability : public testing::Test {
  protected:
    SettingsDurability() : dir_("kiv-settings"), path_(dir_.path() + "/data.vtq") {}

    // The file is made by the real writer, so old_ has the format and size of an ordinary save.
    void SetUp() override {
        SettingsHandle st = filledTree("old");
        ASSERT_EQ(dovSettingsWrite(st.get(), path_.c_str()), 0);
        old_ = fileBytes(path_);
    }

    // A tree of a few hundred keys whose values all say `word`.
    static SettingsHandle filledTree(const char* word) {
        // The remainder spreads the keys over seven sections: i = 10 gives "section3/key10". "old"
        // and "new" have the same length, so both trees fill files of equal size.
        SettingsHandle st = newTree();
        for (int i = 0; i < 300; ++i) {
            std::string key = "section" + std::to_string(i % 7) + "/key" + std::to_string(i);
            dovSettingsSet(st.get(), key.c_str(),
                           (std::string(word) + std::string(40, '.')).c_str());
        }
        return st;
    }

    kivtest::TemporaryDirectory dir_;
    std::string path_;
    std::string old_;
};

// Lives outside the test because the hook is a plain function that receives only the step and a
// size.
AtomicFileStep killAt;

// SIGKILL cannot be caught, so the writer gets no chance to tidy up, just as in a real kill.
void killAtChosenStep(AtomicFileStep step, size_t) {
    if (step == killAt) (void)raise(SIGKILL);  // the parent checks how the child ended
}

// The new tree is first written undisturbed to another path, which gives the exact bytes to expect
// once the rename has happened.
TEST_F(SettingsDurability, KillDuringAWriteLeavesTheOldOrTheNewFile) {
    std::string expected = dir_.path() + "/expected.vtq";
    SettingsHandle fresh = filledTree("new");
    ASSERT_EQ(dovSettingsWrite(fresh.get(), expected.c_str()), 0);
    std::string newBytes = fileBytes(expected);
    // The flag tells whether the target already has its new content when the kill comes: only the
    // rename replaces it.
    const std::pair<AtomicFileStep, bool> steps[] = {
        {AtomicFileStep::Wrote, false},
        {AtomicFileStep::Synced, false},
        {AtomicFileStep::Renamed, true},
    };
    for (const auto& [step, renamed] : steps) {
        // Puts the old content back, so each step starts from the same file.
        writeBytes(path_, old_);
        // The step is copied into a variable of its own, as a structured binding cannot be
        // captured portably. The hook is set inside the child, which leaves the parent's writer
        // alone.
        kivtest::ChildOutcome outcome = kivtest::runInChild([&, step = step] {
            killAt = step;
            setAtomicFileTestHook(killAtChosenStep);
            return dovSettingsWrite(fresh.get(), path_.c_str()) == 0 ? 0 : 1;
        });
        ASSERT_EQ(outcome.signal, SIGKILL);
        EXPECT_EQ(fileBytes(path_), renamed ? newBytes : old_);
        // A kill before the rename leaves the temporary behind; after it, that name has become the
        // target.
        EXPECT_EQ(kivtest::temporariesOf(path_).size(), renamed ? 0u : 1u);
        // The next read must both accept the file and clear away the leftover.
        SettingsHandle read = newTree();
        EXPECT_EQ(dovSettingsRead(read.get(), path_.c_str()), 0);
        EXPECT_TRUE(kivtest::temporariesOf(path_).empty());
    }
}

// Only a temporary no live writer holds is removed; other names are left alone.
TEST_F(SettingsDurability, TemporaryOfALiveWriterAndLookAlikesStay) {
    // A temporary's name is the target plus ".tmp." and six characters. The look-alikes miss that
    // by one character too few, by an x in place of the dot, or by another suffix.
    const std::string live = path_ + ".tmp.Live01";
    const std::string dead = path_ + ".tmp.Dead01";
    const std::string others[] = {path_ + ".tmp.short", path_ + ".tmpx123456", path_ + ".old"};
    for (const std::string& name : {live, dead}) writeBytes(name, "partial");
    for (const std::string& name : others) writeBytes(name, "kept");
    // flock belongs to the open file and not to the process, so this descriptor can play another
    // live writer within the same process.
    const int lock = open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);

    SettingsHandle read = newTree();
    EXPECT_EQ(dovSettingsRead(read.get(), path_.c_str()), 0);
    EXPECT_EQ(kivtest::temporariesOf(path_), std::vector<std::string>{"data.vtq.tmp.Live01"});
    for (const std::string& name : others) EXPECT_EQ(fileBytes(name), "kept") << name;

    // Closing the descriptor drops the lock, and the following write may then remove the file as
    // abandoned.
    close(lock);
    EXPECT_EQ(dovSettingsWrite(read.get(), path_.c_str()), 0);
    EXPECT_TRUE(kivtest::temporariesOf(path_).empty());
}

TEST_F(SettingsDurability, FullDiskFailsTheWriteAndKeepsTheFile) {
    SettingsHandle fresh = filledTree("new");
    // The new file would be as large as the old one, so half that size makes the write fail
    // partway.
    kivtest::ChildOutcome outcome = kivtest::runWithFileSizeLimit(old_.size() / 2, [&] {
        return dovSettingsWrite(fresh.get(), path_.c_str()) == -1 ? 0 : 1;
    });
    // The child must come back with an error from the write, not be ended by a signal.
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(fileBytes(path_), old_);
}

}  // namespace
