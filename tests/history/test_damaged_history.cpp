// A small history file damaged in every way a crash or a disk can: cut at
// every length, every byte flipped, and lengths set to absurd values. Opening
// it keeps every record before the damage intact, saves the damaged file
// beside it, and messages appended afterwards read back after a reopen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "history_test_util.h"

using namespace historytest;

namespace {

// A message as read back, comparable as a whole.
struct Stored {
    std::optional<std::string> email, phone, text, rtf;
    int background = 0;
    int flags = 0;
    int dir = 0;
    unsigned id = 0;
    time_t time = 0;
    bool operator==(const Stored&) const = default;
};

std::optional<std::string> stringOf(const char* s) {
    return s != nullptr ? std::optional<std::string>(s) : std::nullopt;
}

Stored stored(const TImMessage& m) {
    return {stringOf(m.email),
            stringOf(m.phone),
            stringOf(m.text),
            stringOf(m.rtf),
            m.background,
            m.flags,
            m.dir,
            m.id,
            m.time};
}

void PrintTo(const Stored& s, std::ostream* out) {
    *out << "{" << s.email.value_or("-") << " " << s.phone.value_or("-") << " "
         << s.text.value_or("-") << " " << s.rtf.value_or("-") << " id " << s.id << " time "
         << s.time << "}";
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

void putWord(std::string* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

uint32_t wordAt(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Offsets inside a record: the length word, then the four string lengths
// (e-mail, text, RTF, phone); every later byte is a value or a string.
constexpr size_t kLengthWord = 0;
constexpr size_t kMailLength = 4;
constexpr size_t kTextLength = 8;
constexpr size_t kLengthsEnd = 20;

class DamagedHistory : public ::testing::Test {
  protected:
    void SetUp() override {
        TImMessage full = message("all four strings", 1000000001, idOut);
        full.phone = const_cast<char*>("+15550001");
        full.rtf = const_cast<char*>("{\\rtf1 bold}");
        full.flags = 0x80;
        TImMessage rich{};
        rich.rtf = const_cast<char*>("{\\rtf1 only rich}");
        rich.background = 0x00FF8040;
        rich.time = 1000000002;
        TImMessage sms = message("sms", 1000000003, idIn, nullptr);
        sms.phone = const_cast<char*>("+15550002");
        sms.flags = 0x800;
        const TImMessage messages[] = {full, message("plain", 1000000000 + 4), rich, sms};

        const std::string path = dir_.path("whole.vtq");
        HistoryHandle ph(dovOpenHistory(path.c_str()));
        ASSERT_TRUE(ph);
        for (const TImMessage& m : messages) {
            ASSERT_GT(dovAddToHistory(ph.get(), &m), 0);
            ends_.push_back(fileBytes(path).size());
        }
        ReadResult read;
        readAll(ph.get(), &read);
        ASSERT_EQ(read.count, 4);
        for (int i = 0; i < read.count; ++i) expected_.push_back(stored(read.messages[i]));
        whole_ = fileBytes(path);
    }

    size_t records() const { return ends_.size(); }
    size_t startOf(size_t record) const { return record == 0 ? 0 : ends_[record - 1]; }
    // The number of records that lie whole within the first `length` bytes.
    size_t recordsWithin(size_t length) const {
        size_t n = 0;
        while (n < ends_.size() && ends_[n] <= length) ++n;
        return n;
    }
    size_t recordHolding(size_t offset) const { return recordsWithin(offset); }

    // Writes `bytes` as a fresh file and opens it: it must hold exactly the
    // first `kept` records, unchanged except record `altered` (whose damage
    // no length reveals). A damaged file is saved beside it first. A message
    // appended then reads back after a reopen, behind the kept records.
    void expectKeeps(const std::string& bytes, size_t kept, size_t altered = SIZE_MAX) {
        const std::string path = dir_.path("case" + std::to_string(++cases_) + ".vtq");
        writeBytes(path, bytes);
        const bool damaged = bytes.size() != (kept == 0 ? 0 : ends_[kept - 1]);
        TImMessage later = message("after the damage", 1000000100);
        {
            HistoryHandle ph(dovOpenHistory(path.c_str()));
            ASSERT_TRUE(ph);
            ASSERT_EQ(ph->count, static_cast<int>(kept));
            expectRecords(ph.get(), kept, altered);
            EXPECT_EQ(exists(path + ".damaged.1"), damaged);
            if (damaged) {
                EXPECT_EQ(fileBytes(path + ".damaged.1"), bytes);
            }
            ASSERT_EQ(dovAddToHistory(ph.get(), &later), static_cast<int>(kept + 1));
        }
        HistoryHandle ph(dovOpenHistory(path.c_str()));
        ASSERT_TRUE(ph);
        ASSERT_EQ(ph->count, static_cast<int>(kept + 1));
        EXPECT_FALSE(exists(path + ".damaged.2"));
        expectRecords(ph.get(), kept, altered);
        ReadResult last;
        last.count = dovReadFromHistory(ph.get(), static_cast<int>(kept), 1, &last.messages);
        ASSERT_EQ(last.count, 1);
        later.id = static_cast<unsigned>(kept);
        EXPECT_EQ(stored(last.messages[0]), stored(later));
    }

    std::string whole_;
    std::vector<size_t> ends_;  // end offset of every record
    std::vector<Stored> expected_;

  private:
    void expectRecords(TImHistory* ph, size_t kept, size_t altered) {
        ReadResult read;
        read.count = dovReadFromHistory(ph, 0, static_cast<int>(kept), &read.messages);
        ASSERT_EQ(read.count, static_cast<int>(kept));
        for (size_t i = 0; i < kept; ++i) {
            if (i != altered) {
                EXPECT_EQ(stored(read.messages[i]), expected_[i]) << "record " << i;
            }
        }
    }

    HistoryFixtureDir dir_;
    int cases_ = 0;
};

TEST_F(DamagedHistory, CutAtEveryLength) {
    for (size_t length = 0; length <= whole_.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
        expectKeeps(whole_.substr(0, length), recordsWithin(length));
        if (HasFatalFailure()) return;
    }
}

// A flip in a record's length word or string lengths breaks their agreement,
// so the file is cut before that record. A flip anywhere else changes only
// that record's values or text, which no check can see.
TEST_F(DamagedHistory, EveryByteFlipped) {
    for (size_t offset = 0; offset < whole_.size(); ++offset) {
        for (unsigned char mask : {0x01, 0xFF}) {
            SCOPED_TRACE("byte " + std::to_string(offset) + " xor " + std::to_string(mask));
            std::string damaged = whole_;
            damaged[offset] = static_cast<char>(damaged[offset] ^ mask);
            const size_t record = recordHolding(offset);
            if (offset - startOf(record) < kLengthsEnd) {
                expectKeeps(damaged, record);
            } else {
                expectKeeps(damaged, records(), record);
            }
            if (HasFatalFailure()) return;
        }
    }
}

struct AbsurdLength {
    const char* name;
    // Changes the record that starts at `at` in `bytes`.
    std::function<void(std::string* bytes, size_t at)> apply;
};

TEST_F(DamagedHistory, AbsurdLengthsInAnyRecord) {
    const std::vector<AbsurdLength> absurd = {
        {"length word 2^31-1", [](std::string* b, size_t at) { putWord(b, at, 0x7FFFFFFF); }},
        {"length word -1", [](std::string* b, size_t at) { putWord(b, at, 0xFFFFFFFF); }},
        {"length word 0", [](std::string* b, size_t at) { putWord(b, at, 0); }},
        {"length word shorter than the header",
         [](std::string* b, size_t at) { putWord(b, at, 35); }},
        {"lengths that agree but run past the end of the file",
         [](std::string* b, size_t at) {
             putWord(b, at + kMailLength, wordAt(*b, at + kMailLength) + (1u << 20));
             putWord(b, at + kLengthWord, wordAt(*b, at + kLengthWord) + (1u << 20));
         }},
        {"string lengths whose sum wraps past 2^32",
         [](std::string* b, size_t at) {
             putWord(b, at + kMailLength, 0x7FFFFFF0);
             putWord(b, at + kTextLength, 0x7FFFFFF0);
             putWord(b, at + kLengthWord, 36 + 2 * 0x7FFFFFF0u);
         }},
        {"a negative string length balanced by another",
         [](std::string* b, size_t at) {
             putWord(b, at + kMailLength, wordAt(*b, at + kMailLength) - 1000);
             putWord(b, at + kTextLength, wordAt(*b, at + kTextLength) + 1000);
         }},
    };
    for (const AbsurdLength& a : absurd) {
        for (size_t record = 0; record < records(); ++record) {
            SCOPED_TRACE(std::string(a.name) + " in record " + std::to_string(record));
            std::string damaged = whole_;
            a.apply(&damaged, startOf(record));
            expectKeeps(damaged, record);
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(DamagedHistory, GarbageAfterTheRecordsAndGarbageOnly) {
    expectKeeps(whole_ + std::string(1000, '\xFF'), records());
    expectKeeps(std::string(1000, '\xFF'), 0);
    expectKeeps(std::string(1000, '\0'), 0);
}

}  // namespace
