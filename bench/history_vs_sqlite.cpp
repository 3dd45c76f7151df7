// The history library beside SQLite doing the same work in the same run on
// the same messages: appending, opening, reading the newest 20, searching
// every text, deleting one message and merging 10,000 messages.
//
//   history_vs_sqlite [MESSAGES]      (default 1,000,000)
//
// Files go to a fresh directory below $TMPDIR (or /tmp), removed at the end.
// Neither store syncs: SQLite runs in WAL mode with synchronous=OFF. A history
// append is in the file when the call returns, so the like-for-like SQLite
// append commits each message (sqlite_append); a second figure puts the
// history beside SQLite committing 1,000 messages per transaction
// (sqlite_append_batched), which a killed process loses whole.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "imhistory.h"

namespace {

// Generates the same messages for both stores, does each job once through the history library and
// once through SQLite, and prints the two results side by side. The steps in main share one
// history and one database and depend on their order: appending fills both, opening, reading and
// searching use what was stored, and deleting and merging then change it. Messages come from fixed
// seeds and are made before any clock starts, so generating them is not measured. A SQLite error
// reported through Sqlite::fail ends the process.
constexpr int kBatch = 1000;
// The SQLite query in main spells this number out as LIMIT 20, so the two must change together.
constexpr int kNewest = 20;
// Also the smallest history main will build, so the merged messages never outnumber those already
// stored.
constexpr int kMergeCount = 10000;

// Owns the strings that asMessage and bindSample only point to, so a sample must outlive the
// messages and bound statements made from it.
struct Sample {
    std::string email, text, rtf;
    int flags;
    int dir;
    time_t time;
};

// Texts of 20 to 400 bytes made of words; one message in ten is rich text.
std::vector<Sample> makeMessages(int count, uint32_t seed, time_t start, int spacing) {
    static const char* kWords[] = {"hello",   "see",    "you",     "tomorrow", "at",
                                   "the",     "office", "meeting", "ok",       "thanks",
                                   "photo",   "link",   "call",    "me",       "later",
                                   "weekend", "great",  "news",    "lunch",    "train"};
    std::mt19937 random(seed);
    std::vector<Sample> out(static_cast<size_t>(count));
    time_t when = start;
    for (Sample& s : out) {
        // The remainder is 0 to 380, which gives 20 to 400 bytes.
        size_t length = 20 + random() % 381;
        while (s.text.size() < length) {
            s.text += kWords[random() % std::size(kWords)];
            s.text += ' ';
        }
        // Cuts the overshoot of the last word, so a text may end in the middle of one. The words
        // are ASCII, so the cut cannot split a character.
        s.text.resize(length);
        s.email = "contact" + std::to_string(random() % 50) + "@example.org";
        s.dir = static_cast<int>(random() % 2);
        s.flags = 0;
        if (random() % 10 == 0) {
            s.flags = 0x80;
            // The text goes in unescaped, which works because the words hold no braces or
            // backslashes.
            s.rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 " + s.text + "}";
        }
        when += 1 + static_cast<time_t>(random() % spacing);
        s.time = when;
    }
    return out;
}

// The result borrows the sample's strings and owns nothing. Fields not set here, such as the
// phone, stay zero, matching the NULL that bindSample stores, and an empty rtf likewise becomes
// null.
TImMessage asMessage(const Sample& s) {
    TImMessage m{};
    m.email = const_cast<char*>(s.email.c_str());
    m.text = const_cast<char*>(s.text.c_str());
    m.rtf = s.rtf.empty() ? nullptr : const_cast<char*>(s.rtf.c_str());
    m.background = -1;
    m.flags = s.flags;
    m.dir = static_cast<TImDirection>(s.dir);
    m.time = s.time;
    return m;
}

// Uses the steady clock, so a change of the system time during a run cannot distort the result.
double seconds(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of `rounds` runs, in seconds.
double fastest(int rounds, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) best = std::min(best, seconds(work));
    return best;
}

// The ratio is value over baseline, so its good direction depends on the unit: 200 msg/s against
// 100 gives 2.000 and is faster, while 200 ms against 100 also gives 2.000 and is slower.
void report(const char* name, double value, const char* unit, double baseline,
            const char* baselineName) {
    printf("BENCH %s %.3f %s ratio=%.3f baseline=%s\n", name, value, unit, value / baseline,
           baselineName);
    // Flushing puts each figure out as soon as it is known, even into a pipe. A failed write is
    // reported but does not stop the run.
    if (fflush(stdout) != 0) perror("history_vs_sqlite: writing a figure");
}

// Prints the baseline first, measured against itself, so its line has the ratio 1.000.
void reportPair(const char* name, double value, const char* baselineName, double baseline,
                const char* unit) {
    report(baselineName, baseline, unit, baseline, baselineName);
    report(name, value, unit, baseline, baselineName);
}

// Owns the connection. Statements from `prepare` belong to the caller, who must finalize them
// before this object is destroyed, because sqlite3_close refuses to close a connection with open
// statements.
class Sqlite {
  public:
    explicit Sqlite(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) fail("open");
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=OFF");
        // An INTEGER PRIMARY KEY is the row's own id, numbered from 1 in insertion order here.
        // main relies on that to find the newest messages and the one to delete.
        exec(
            "CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY, email TEXT, "
            "phone TEXT, text TEXT, rtf TEXT, background INTEGER, flags INTEGER, dir INTEGER, "
            "time INTEGER)");
    }
    ~Sqlite() { sqlite3_close(db_); }

    void exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) fail(message);
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) fail(sql);
        return statement;
    }
    // The parameter numbers must match both kInsert and the statement in sqliteMerge.
    // SQLITE_STATIC tells SQLite not to copy the strings, so the sample must stay unchanged until
    // the statement has been stepped and reset.
    static void bindSample(sqlite3_stmt* insert, const Sample& s) {
        sqlite3_bind_text(insert, 1, s.email.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_null(insert, 2);
        sqlite3_bind_text(insert, 3, s.text.c_str(), -1, SQLITE_STATIC);
        if (s.rtf.empty()) {
            sqlite3_bind_null(insert, 4);
        } else {
            sqlite3_bind_text(insert, 4, s.rtf.c_str(), -1, SQLITE_STATIC);
        }
        sqlite3_bind_int(insert, 5, -1);
        sqlite3_bind_int(insert, 6, s.flags);
        sqlite3_bind_int(insert, 7, s.dir);
        sqlite3_bind_int64(insert, 8, s.time);
    }
    // Exits instead of returning, so callers go on without checking. It works for a failed open
    // too, since sqlite3_open normally leaves a handle that holds the error.
    void fail(const char* what) {
        fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db_));
        exit(1);
    }
    sqlite3* db_ = nullptr;
};

const char kInsert[] =
    "INSERT INTO messages(email, phone, text, rtf, background, flags, dir, time) "
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

// Appends in transactions of `batch` messages (1: each message commits alone).
void sqliteAppend(Sqlite& db, const std::vector<Sample>& messages, size_t batch) {
    sqlite3_stmt* insert = db.prepare(kInsert);
    for (size_t i = 0; i < messages.size(); ++i) {
        // With 2,500 messages in batches of 1,000, transactions begin at 0, 1000 and 2000 and
        // commit after 999, 1999 and 2499, the last because the messages end there. With a batch
        // of 1 there is no BEGIN, so SQLite commits each insert by itself.
        if (batch > 1 && i % batch == 0) db.exec("BEGIN");
        Sqlite::bindSample(insert, messages[i]);
        if (sqlite3_step(insert) != SQLITE_DONE) db.fail("insert");
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(insert);
        if (batch > 1 && (i % batch == batch - 1 || i + 1 == messages.size())) db.exec("COMMIT");
    }
    sqlite3_finalize(insert);
}

// The newest messages, copied out as a caller would keep them.
void sqliteNewest(Sqlite& db, sqlite3_stmt* query, std::vector<std::string>* texts) {
    texts->clear();
    while (sqlite3_step(query) == SQLITE_ROW) {
        // The first four columns are the strings: email, phone, text and rtf. SQLite's pointers
        // last only until the next step, so each value is copied. NULLs are skipped, so a plain
        // message gives two strings and a rich one three.
        for (int column = 0; column < 4; ++column) {
            const unsigned char* value = sqlite3_column_text(query, column);
            if (value != nullptr) texts->emplace_back(reinterpret_cast<const char*>(value));
        }
    }
    // Rewinds the statement so the caller can run the same prepared query again in the next round.
    sqlite3_reset(query);
    (void)db;
}

int64_t sqliteSearch(Sqlite& db, const char* needle) {
    // instr is case-sensitive like the strstr in historySearch, so the two counts can be compared;
    // LIKE would ignore the case of ASCII letters.
    sqlite3_stmt* query = db.prepare("SELECT count(*) FROM messages WHERE instr(text, ?1) > 0");
    sqlite3_bind_text(query, 1, needle, -1, SQLITE_STATIC);
    // A failed query gives -1, which can never equal the history's count, so main reports it as a
    // disagreement.
    int64_t found = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int64(query, 0) : -1;
    sqlite3_finalize(query);
    return found;
}

// Inserts each message the table does not hold yet, in one transaction.
void sqliteMerge(Sqlite& db, const std::vector<Sample>& messages) {
    // The check also sees rows inserted earlier in this transaction, so a message repeated in the
    // list goes in once. IS treats two NULL texts as equal, which = would not. A skipped message
    // still ends in SQLITE_DONE, so it is no error.
    sqlite3_stmt* insert = db.prepare(
        "INSERT INTO messages(email, phone, text, rtf, background, flags, dir, time) "
        "SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8 WHERE NOT EXISTS (SELECT 1 FROM messages "
        "WHERE time = ?8 AND text IS ?3 AND flags = ?6 AND dir = ?7)");
    db.exec("BEGIN");
    for (const Sample& s : messages) {
        Sqlite::bindSample(insert, s);
        if (sqlite3_step(insert) != SQLITE_DONE) db.fail("merge");
        sqlite3_reset(insert);
    }
    db.exec("COMMIT");
    sqlite3_finalize(insert);
}

// Loads the whole history into memory before searching, and that loading is part of the measured
// time. A failed read gives a count of 0.
int64_t historySearch(TImHistory* ph, const char* needle) {
    TImMessage* messages = nullptr;
    int count = dovReadAllFromHistory(ph, &messages);
    int64_t found = 0;
    for (int i = 0; i < count; ++i) {
        if (messages[i].text != nullptr && strstr(messages[i].text, needle) != nullptr) ++found;
    }
    dovFreeHistoryMessages(messages, count > 0 ? count : 0);
    return found;
}

// Reads in blocks of 1 MiB and drops the data, which gives the plain cost of getting the file's
// bytes to compare opening with.
void readSequentially(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> block(1 << 20);
    while (read(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    long requested = 1000000;
    if (argc > 1) {
        char* end = nullptr;
        requested = strtol(argv[1], &end, 10);
        // Refuses input without digits, trailing characters such as the k in 12k, and numbers out
        // of range. The upper limit also keeps the value within int for the cast below.
        if (end == argv[1] || *end != '\0' || requested < 1 || requested > 100000000) {
            fprintf(stderr, "usage: history_vs_sqlite [MESSAGES]\n");
            return 2;
        }
    }
    // A smaller request is raised, so asking for 500 messages runs with 10,000.
    const int count = std::max(static_cast<int>(requested), kMergeCount);
    std::string pattern = (std::filesystem::temp_directory_path() / "kiv-bench-XXXXXX").string();
    // mkdtemp writes the real name over the X characters in place, so `pattern` holds the
    // directory's path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const std::string dir = pattern;
    const std::string historyPath = dir + "/history.vtq";
    const std::string otherPath = dir + "/phone.vtq";

    std::vector<Sample> messages = makeMessages(count, 1, 1200000000, 60);
    // The wider spacing stretches fewer messages over about the same period: for 1,000,000
    // messages it is 60 * 1000000 / 10000 = 6000 seconds, 100 times wider for a hundredth of the
    // messages. The other seed gives different texts.
    std::vector<Sample> merged = makeMessages(kMergeCount, 2, 1200000000, 60 * count / kMergeCount);

    // Appending.
    TImHistory* ph = dovOpenHistory(historyPath.c_str());
    double historyAppend = seconds([&] {
        for (const Sample& s : messages) {
            TImMessage m = asMessage(s);
            if (dovAddToHistory(ph, &m) < 0) exit(1);
        }
    });
    Sqlite db(dir + "/history.sqlite");
    double sqliteAppendTime = seconds([&] { sqliteAppend(db, messages, 1); });
    reportPair("history_append", count / historyAppend, "sqlite_append", count / sqliteAppendTime,
               "msg/s");
    {
        // A separate file keeps `db` at one copy of each message for the later steps, and the
        // block closes this database before they start.
        Sqlite batched(dir + "/batched.sqlite");
        double batchedTime = seconds([&] { sqliteAppend(batched, messages, kBatch); });
        reportPair("history_append_vs_batched", count / historyAppend, "sqlite_append_batched",
                   count / batchedTime, "msg/s");
    }
    // The history is closed here so that the opening measured below starts from a finished file.
    dovCloseHistory(ph);

    // Opening, against one sequential read of the same file (both from the
    // page cache).
    double sequential = fastest(3, [&] { readSequentially(historyPath); });
    // The figure includes closing, because each round must release what it opened.
    double opening = fastest(3, [&] { dovCloseHistory(dovOpenHistory(historyPath.c_str())); });
    reportPair("history_open", opening * 1e3, "sequential_read", sequential * 1e3, "ms");

    // The newest 20, after open, against SQLite's query by primary key.
    ph = dovOpenHistory(historyPath.c_str());
    // One read is too short to time well, so 20,000 are timed together and the total is divided to
    // give microseconds per read.
    const int rounds = 20000;
    double newest = seconds([&] {
        for (int i = 0; i < rounds; ++i) {
            TImMessage* out = nullptr;
            int n = dovReadBackwardFromHistory(ph, kNewest, &out);
            dovFreeHistoryMessages(out, n > 0 ? n : 0);
        }
    });
    // Prepared once outside the clock, so parsing is not measured. Ordering by the primary key
    // lets SQLite walk back from the end of the table without sorting.
    sqlite3_stmt* query = db.prepare(
        "SELECT email, phone, text, rtf, background, flags, dir, id, time FROM messages "
        "ORDER BY id DESC LIMIT 20");
    std::vector<std::string> texts;
    double sqliteNewestTime = seconds([&] {
        for (int i = 0; i < rounds; ++i) sqliteNewest(db, query, &texts);
    });
    sqlite3_finalize(query);
    reportPair("history_newest20", newest / rounds * 1e6, "sqlite_newest20",
               sqliteNewestTime / rounds * 1e6, "us");

    // A substring search over every text.
    int64_t foundHistory = 0, foundSqlite = 0;
    double search = fastest(2, [&] { foundHistory = historySearch(ph, "tomorrow at the"); });
    double sqliteSearchTime =
        fastest(2, [&] { foundSqlite = sqliteSearch(db, "tomorrow at the"); });
    int status = 0;
    if (foundHistory != foundSqlite) {
        // Two searches that disagree measured different work: no figure.
        fprintf(stderr, "history_vs_sqlite: the history found %lld messages, SQLite %lld\n",
                static_cast<long long>(foundHistory), static_cast<long long>(foundSqlite));
        status = 1;
    } else {
        reportPair("history_search", search * 1e3, "sqlite_search", sqliteSearchTime * 1e3, "ms");
    }

    // Deleting one message in the middle.
    unsigned int id = static_cast<unsigned int>(count / 2);
    double deleting = seconds([&] { dovDeleteFromHistory(ph, &id, 1); });
    sqlite3_stmt* remove = db.prepare("DELETE FROM messages WHERE id = ?1");
    // The history counts messages from 0 and SQLite's ids start at 1, so with 1,000,000 messages
    // position 500000 is row 500001.
    sqlite3_bind_int64(remove, 1, id + 1);
    double sqliteDelete = seconds([&] { sqlite3_step(remove); });
    sqlite3_finalize(remove);
    reportPair("history_delete_one", deleting * 1e3, "sqlite_delete_one", sqliteDelete * 1e3, "ms");

    // Merging 10,000 messages spread over the whole history (SQLite gets an
    // index on time, built before the clock starts).
    TImHistory* other = dovOpenHistory(otherPath.c_str());
    // The second history is filled before the clock starts, so only the merge itself is timed.
    for (const Sample& s : merged) {
        TImMessage m = asMessage(s);
        dovAddToHistory(other, &m);
    }
    double merging = seconds([&] { dovMergeHistories(ph, other); });
    db.exec("CREATE INDEX IF NOT EXISTS messages_time ON messages(time)");
    double sqliteMergeTime = seconds([&] { sqliteMerge(db, merged); });
    reportPair("history_merge_10000", merging * 1e3, "sqlite_merge_10000", sqliteMergeTime * 1e3,
               "ms");

    dovCloseHistory(other);
    dovCloseHistory(ph);
    std::error_code ignored;
    // The error_code overload does not throw, so a failed removal leaves the exit status alone.
    // `db` is still open here, but POSIX allows the files of an open database to be unlinked.
    std::filesystem::remove_all(dir, ignored);
    return status;
}
