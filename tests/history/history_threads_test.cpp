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

constexpr int kWriters = 4;
constexpr int kPerWriter = 400;

// Every record read must be whole: its id is its position and its text one a
// writer wrote ("w<writer>-<n>" followed by padding of a length that varies).
bool wellFormed(const ReadResult& read, int firstId) {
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
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            for (int n = 0; n < kPerWriter; ++n) {
                std::string text = "w" + std::to_string(w) + "-" + std::to_string(n) +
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
    writing = false;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(failures, 0);

    ASSERT_EQ(ph->count, kWriters * kPerWriter);
    ph.reset(dovOpenHistory(dir.path().c_str()));
    ASSERT_TRUE(ph);
    ReadResult all;
    readAll(ph.get(), &all);
    ASSERT_EQ(all.count, kWriters * kPerWriter);
    EXPECT_TRUE(wellFormed(all, 0));
    std::set<std::string> seen;
    for (int i = 0; i < all.count; ++i) {
        std::string text = all.messages[i].text;
        seen.insert(text.substr(0, text.find('.')));
    }
    EXPECT_EQ(seen.size(), size_t(kWriters * kPerWriter));
}

}  // namespace
