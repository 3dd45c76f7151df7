// One history shared by threads that append and read at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "history_test_util.h"

using namespace historytest;

namespace {

// Stresses one open history handle from several threads, then reopens the file to check that disk
// and memory agree. Worker threads raise no test assertion themselves; they bump an atomic failure
// counter that the main thread checks after joining them. The first test mixes four appenders with
// two readers, the second mixes one appender with a thread merging ten other histories in. Both
// finish by counting distinct texts, which exposes a lost or doubled record that a bare count
// could hide.
constexpr int kWriters = 4;
constexpr int kPerWriter = 400;

// Every record read must be whole: its id is its position and its text one a
// writer wrote ("w<writer>-<n>" followed by padding of a length that varies).
bool wellFormed(const ReadResult& read, int firstId) {
    // A count of 0 or -1 skips the loop and gives true, so callers must test for a failed read
    // themselves.
    for (int i = 0; i < read.count; ++i) {
        const TImMessage& m = read.messages[i];
        if (m.id != unsigned(firstId + i) || m.text == nullptr || m.text[0] != 'w') return false;
    }
    return true;
}

TEST(HistoryThreads, AppendsAndReadsOfOneHistory) {
    HistoryFixtureDir dir;
    HistoryHandle ph(dovOpenHistory(dir.path().c_str()));
    ASSERT_TRUE(ph);
    std::atomic<bool> writing{true};
    std::atomic<int> failures{0};

    std::vector<std::thread> threads;
    threads.reserve(kWriters);
    for (int w = 0; w < kWriters; ++w) {
        // The writer number is captured by value because the loop changes it; the rest is shared
        // by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, w] {
            for (int n = 0; n < kPerWriter; ++n) {
                std::string text = std::string("w").append(std::to_string(w)) + "-" +
                                   std::to_string(n) +
                                   std::string(static_cast<size_t>(n % 97), '.');
                TImMessage m = message(text.c_str(), 1000 + n);
                if (dovAddToHistory(ph.get(), &m) <= 0) ++failures;
            }
        });
    }
    std::vector<std::thread> readers;
    readers.emplace_back([&] {
        while (writing) {
            ReadResult read;
            read.count = dovReadBackwardFromHistory(ph.get(), 20, &read.messages);
            if (read.count < 0) ++failures;
            // Where the last 20 messages begin depends on how far the writers are, so the first id
            // is taken from the read itself and only the run after it is checked.
            if (read.count > 0 && !wellFormed(read, int(read.messages[0].id))) ++failures;
        }
    });
    readers.emplace_back([&] {
        while (writing) {
            ReadResult read;
            readAll(ph.get(), &read);
            if (read.count < 0 || !wellFormed(read, 0)) ++failures;
            if (dovGetLastMessageTime(ph.get()) < 0) ++failures;
        }
    });
    for (std::thread& t : threads) t.join();
    // Cleared only after the writers are joined, so reads overlap the appends throughout; the
    // readers loop until they see it and must be joined last.
    writing = false;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(failures, 0);

    ASSERT_EQ(ph->count, kWriters * kPerWriter);
    // The file is opened again before reset closes the old handle, so the new handle's contents
    // come from disk.
    ph.reset(dovOpenHistory(dir.path().c_str()));
    ASSERT_TRUE(ph);
    ReadResult all;
    readAll(ph.get(), &all);
    ASSERT_EQ(all.count, kWriters * kPerWriter);
    EXPECT_TRUE(wellFormed(all, 0));
    std::set<std::string> seen;
    for (int i = 0; i < all.count; ++i) {
        std::string text = all.messages[i].text;
        // Cuts off the padding, so "w2-5....." becomes "w2-5"; with no dot, find gives npos and
        // the whole text is kept.
        seen.insert(text.substr(0, text.find('.')));
    }
    EXPECT_EQ(seen.size(), size_t(kWriters * kPerWriter));
}

// Merges rewrite the file while another thread appends: no append may be
// lost or land in the middle of a rewrite.
TEST(HistoryThreads, MergesWhileAppending) {
    constexpr int kRounds = 10;
    constexpr int kPerRound = 30;
    constexpr int kAppends = 600;
    HistoryFixtureDir dir;
    HistoryHandle ph(dovOpenHistory(dir.path().c_str()));
    ASSERT_TRUE(ph);
    std::vector<HistoryHandle> others;
    for (int r = 0; r < kRounds; ++r) {
        others.emplace_back(dovOpenHistory(dir.path("other" + std::to_string(r)).c_str()));
        ASSERT_TRUE(others.back());
        for (int n = 0; n < kPerRound; ++n) {
            // Older than every appended message, so each merge rewrites the
            // file from its start.
            std::string text = std::string("m").append(std::to_string(r)) + "-" + std::to_string(n);
            // Times interleave across rounds without repeating: round 3, message 2 gets 123, and
            // the largest is 399. Later merges must therefore weave between messages merged
            // earlier.
            TImMessage m = message(text.c_str(), 100 + n * kRounds + r);
            ASSERT_GT(dovAddToHistory(others.back().get(), &m), 0);
        }
    }
    std::atomic<int> failures{0};
    std::thread writer([&] {
        for (int n = 0; n < kAppends; ++n) {
            std::string text = "w-" + std::to_string(n);
            TImMessage m = message(text.c_str(), 100000 + n);
            if (dovAddToHistory(ph.get(), &m) <= 0) ++failures;
        }
    });
    std::thread merger([&] {
        for (HistoryHandle& other : others) {
            if (dovMergeHistories(ph.get(), other.get()) != 0) ++failures;
        }
    });
    writer.join();
    merger.join();
    EXPECT_EQ(failures, 0);

    // 600 appended plus 10 * 30 merged gives 900.
    const int total = kAppends + kRounds * kPerRound;
    EXPECT_EQ(ph->count, total);
    ph.reset(dovOpenHistory(dir.path().c_str()));
    ASSERT_TRUE(ph);
    EXPECT_EQ(ph->count, total);
    EXPECT_EQ(fileBytes(dir.path() + ".damaged.1"), "");  // the file was whole
    ReadResult all;
    readAll(ph.get(), &all);
    ASSERT_EQ(all.count, total);
    std::set<std::string> texts;
    for (int i = 0; i < all.count; ++i) {
        texts.insert(all.messages[i].text);
        if (i > 0) {
            // Merged times end below the appended ones, which rise within a single writer, so the
            // whole file must be in time order whatever way the threads interleaved.
            EXPECT_LE(all.messages[i - 1].time, all.messages[i].time);
        }
    }
    EXPECT_EQ(texts.size(), size_t(total));
}

}  // namespace
