/*
 * Stores message texts with a word index in one SQLite file and answers prefix searches from it. A
 * writer starts with openForWriting(), which replaces an unusable file; a reader uses
 * openForReading(), which creates nothing. restartContact() gives the id that addEntries() and
 * setContactState() take. Each message lies under one id in two tables, its text in messages and
 * its folded words in words: insertEntry() fills both and a trigger empties the second, so both
 * sides must fold alike. Changes to several rows run in savepoints, which work inside or outside a
 * batch.
 */
#include "KivSearchDatabase.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include "KivSearchText.h"

namespace {

// How long a call waits for another connection's lock before it fails as busy.
constexpr int kBusyTimeoutMs = 5000;
// Message ids are the time in the upper bits, so that the newest messages
// come first in id order across every contact.
constexpr int kTimeShift = 20;

// The words table keeps no text, so its 'delete' command must be handed the very words that were
// inserted; the trigger folds the old text again to get them. A connection that deletes messages
// therefore needs kiv_fold registered. Any change here or in the folding calls for a new kVersion,
// because isHealthy() compares nothing else about the layout.
const char* const kSchema[] = {
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER)",
    "CREATE TABLE contacts(id INTEGER PRIMARY KEY, directory TEXT UNIQUE NOT NULL,"
    " complete INTEGER NOT NULL DEFAULT 0, size INTEGER NOT NULL DEFAULT -1,"
    " mtime INTEGER NOT NULL DEFAULT -1, records INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE messages(id INTEGER PRIMARY KEY, contact INTEGER NOT NULL,"
    " record INTEGER NOT NULL, time INTEGER NOT NULL, dir INTEGER NOT NULL, text TEXT NOT NULL)",
    "CREATE INDEX messages_contact ON messages(contact, record)",
    // The words only: the texts stay in `messages`.
    "CREATE VIRTUAL TABLE words USING fts5(text, content='',"
    " tokenize='unicode61 remove_diacritics 0', prefix='1 2')",
    "CREATE TRIGGER messages_removed AFTER DELETE ON messages BEGIN"
    " INSERT INTO words(words, rowid, text) VALUES ('delete', old.id, kiv_fold(old.text)); END",
};

// Gives SQL the same folding that insertEntry() applies. NULL folds to empty text, and
// SQLITE_TRANSIENT makes SQLite copy the result, whose buffer is gone on return.
void foldFunction(sqlite3_context* context, int, sqlite3_value** values) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const QByteArray folded = KivSearchText::fold(QString::fromUtf8(text ? text : "")).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// The text is fetched before its length: the first call may convert the value to UTF-8, and the
// second then counts those bytes. The returned string is a copy and outlives the next step.
QString columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text ? text : "", sqlite3_column_bytes(statement, column));
}

// Finalizes a statement at the end of a scope.
struct Statement {
    // Owned by this struct, so a copy of it would finalize the statement twice. Null after a
    // failed prepare(), which sqlite3_finalize() accepts.
    sqlite3_stmt* statement;
    ~Statement() { sqlite3_finalize(statement); }
    operator sqlite3_stmt*() const { return statement; }
    explicit operator bool() const { return statement != nullptr; }
};

// The UTF-8 bytes end with this function, so SQLite is told to take its own copy.
void bindText(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

}  // namespace

KivSearchDatabase::KivSearchDatabase(const QString& path) : path_(path) {}

KivSearchDatabase::~KivSearchDatabase() {
    close();
}

// The v2 form puts off the real closing until the last statement is finalized; openForReading()
// relies on this, as its version query is still alive when it closes. A null db_ makes exec() and
// prepare() fail quietly.
void KivSearchDatabase::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool KivSearchDatabase::open(int flags) {
    close();
    // SQLITE_OPEN_NOMUTEX drops the connection's own lock, so two threads must not use one object
    // at the same time.
    const QByteArray path = QFile::encodeName(path_);
    if (sqlite3_open_v2(path.constData(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be released.
        close();
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // insertEntry() needs the extended codes to tell a taken id from other broken constraints.
    // With the plain codes the first clash of ids would fail the whole call.
    sqlite3_extended_result_codes(db_, 1);
    return sqlite3_create_function(db_, "kiv_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   foldFunction, nullptr, nullptr) == SQLITE_OK;
}

// The first round tries the file as it is, the second a new one after the removal. WAL lets
// readers go on during a write. With synchronous off a power cut may damage the file, which is
// bearable only because it can be rebuilt. The negative cache size counts KiB, so it is 32 MiB.
bool KivSearchDatabase::openForWriting() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) && exec("PRAGMA journal_mode=WAL") &&
            exec("PRAGMA synchronous=OFF") && exec("PRAGMA cache_size=-32768") && isHealthy())
            return true;
        // Damaged, foreign or of another version: it is only a cache of the
        // history files, so it is made anew.
        close();
        // The side files must go along with the database, or SQLite could apply an old log to the
        // new file.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path_ + suffix);
    }
    return false;
}

// Repairs nothing: a missing index or one of another version gives false and is left for the
// writer to replace. The lengthy quick_check is left to the writer too.
bool KivSearchDatabase::openForReading() {
    if (!QFileInfo::exists(path_)) return false;
    if (!open(SQLITE_OPEN_READONLY)) return false;
    Statement version{prepare("SELECT value FROM meta WHERE key = 'version'")};
    if (version && sqlite3_step(version) == SQLITE_ROW &&
        sqlite3_column_int(version, 0) == kVersion)
        return true;
    close();
    return false;
}

// A file without any table counts as new and gets the schema. Otherwise quick_check must answer
// "ok" and the version must match. A foreign database without a meta table fails at prepare(),
// which also gives false.
bool KivSearchDatabase::isHealthy() {
    Statement tables{prepare("SELECT count(*) FROM sqlite_schema")};
    if (!tables || sqlite3_step(tables) != SQLITE_ROW) return false;
    if (sqlite3_column_int(tables, 0) == 0) return createSchema();
    Statement check{prepare("PRAGMA quick_check")};
    if (!check || sqlite3_step(check) != SQLITE_ROW || columnText(check, 0) != "ok") return false;
    Statement version{prepare("SELECT value FROM meta WHERE key = 'version'")};
    return version && sqlite3_step(version) == SQLITE_ROW &&
           sqlite3_column_int(version, 0) == kVersion;
}

// Tables and version row are committed together. If the process dies halfway, the file stays empty
// and the next isHealthy() takes it for a new one.
bool KivSearchDatabase::createSchema() {
    if (!exec("BEGIN")) return false;
    for (const char* sql : kSchema)
        if (!exec(sql)) {
            exec("ROLLBACK");
            return false;
        }
    const QByteArray version =
        "INSERT INTO meta VALUES ('version', " + QByteArray::number(kVersion) + ")";
    return exec(version.constData()) && exec("COMMIT");
}

bool KivSearchDatabase::exec(const char* sql) {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The caller owns the result and wraps it in a Statement. Null stands both for a closed database
// and for SQL that does not compile.
sqlite3_stmt* KivSearchDatabase::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (!db_ || sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

// An unknown directory and a failed query both return the defaults; callers recognise them by the
// id of -1.
KivSearchDatabase::ContactState KivSearchDatabase::contactState(const QString& directory) {
    ContactState state;
    Statement query{
        prepare("SELECT id, complete, size, mtime, records FROM contacts WHERE directory = ?1")};
    if (!query) return state;
    bindText(query, 1, directory);
    if (sqlite3_step(query) == SQLITE_ROW) {
        state.id = sqlite3_column_int64(query, 0);
        state.complete = sqlite3_column_int(query, 1) != 0;
        state.fileSize = sqlite3_column_int64(query, 2);
        state.fileTime = sqlite3_column_int64(query, 3);
        state.records = sqlite3_column_int(query, 4);
    }
    return state;
}

QStringList KivSearchDatabase::contacts() {
    QStringList directories;
    Statement query{prepare("SELECT directory FROM contacts ORDER BY directory")};
    while (query && sqlite3_step(query) == SQLITE_ROW) directories.append(columnText(query, 0));
    return directories;
}

// A known contact keeps its id, a new one gets the row id of its insert. A savepoint is used
// because BEGIN fails inside an open batch, while a savepoint nests there and starts a transaction
// of its own elsewhere. Returns -1 when nothing was changed.
qint64 KivSearchDatabase::restartContact(const QString& directory) {
    if (!exec("SAVEPOINT kiv_restart")) return -1;
    qint64 id = contactState(directory).id;
    bool done;
    if (id < 0) {
        Statement insert{prepare("INSERT INTO contacts(directory) VALUES (?1)")};
        bindText(insert, 1, directory);
        done = insert && sqlite3_step(insert) == SQLITE_DONE;
        id = sqlite3_last_insert_rowid(db_);
    } else {
        Statement reset{
            prepare("UPDATE contacts SET complete = 0, size = -1, mtime = -1,"
                    " records = 0 WHERE id = ?1")};
        Statement remove{prepare("DELETE FROM messages WHERE contact = ?1")};
        sqlite3_bind_int64(reset, 1, id);
        sqlite3_bind_int64(remove, 1, id);
        // The state is reset in the same savepoint as the deletion, so a contact never looks
        // complete with its messages gone. The trigger removes the words.
        done = reset && remove && sqlite3_step(reset) == SQLITE_DONE &&
               sqlite3_step(remove) == SQLITE_DONE;
    }
    if (done && exec("RELEASE kiv_restart")) return id;
    // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE after it ends it.
    exec("ROLLBACK TO kiv_restart");
    exec("RELEASE kiv_restart");
    return -1;
}

// Messages, their words and the contact's row go together or not at all. An unknown directory
// changes nothing.
void KivSearchDatabase::removeContact(const QString& directory) {
    const qint64 id = contactState(directory).id;
    if (id < 0 || !exec("SAVEPOINT kiv_forget")) return;
    Statement remove{prepare("DELETE FROM messages WHERE contact = ?1")};
    Statement forget{prepare("DELETE FROM contacts WHERE id = ?1")};
    sqlite3_bind_int64(remove, 1, id);
    sqlite3_bind_int64(forget, 1, id);
    if (remove && forget && sqlite3_step(remove) == SQLITE_DONE &&
        sqlite3_step(forget) == SQLITE_DONE) {
        exec("RELEASE kiv_forget");
        return;
    }
    exec("ROLLBACK TO kiv_forget");
    exec("RELEASE kiv_forget");
}

// Time 1 and record 3 give the id 1048576 + 3 = 1048579; if that is taken, 1048580 is tried next.
// The mask keeps a large record number out of the time bits, and a 32-bit time shifted by 20 still
// fits a positive qint64. Both statements belong to addEntries() and are reused from entry to
// entry.
bool KivSearchDatabase::insertEntry(sqlite3_stmt* insert, sqlite3_stmt* words, qint64 contact,
                                    const Entry& entry) {
    // The id holds the time; messages stored in the same second take the
    // next free number after it.
    qint64 id = (qint64(quint32(entry.time)) << kTimeShift) | (entry.record & 0xFFFFF);
    const QByteArray text = entry.text.toUtf8();
    for (int attempt = 0; attempt < 1 << kTimeShift; ++attempt, ++id) {
        // A statement that has been stepped takes no new bindings until it is reset.
        sqlite3_reset(insert);
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_int64(insert, 2, contact);
        sqlite3_bind_int64(insert, 3, entry.record);
        sqlite3_bind_int64(insert, 4, entry.time);
        sqlite3_bind_int(insert, 5, entry.dir);
        // SQLITE_STATIC saves a copy, which works because the buffer outlives every step of this
        // loop.
        sqlite3_bind_text(insert, 6, text.constData(), int(text.size()), SQLITE_STATIC);
        const int result = sqlite3_step(insert);
        // Only a taken id is worth another try; any other error ends the call and makes
        // addEntries() roll back.
        if (result == SQLITE_CONSTRAINT_PRIMARYKEY) continue;
        if (result != SQLITE_DONE) return false;
        // The words as the delete trigger will fold them again.
        const QByteArray folded = KivSearchText::fold(entry.text).toUtf8();
        sqlite3_reset(words);
        sqlite3_bind_int64(words, 1, id);
        sqlite3_bind_text(words, 2, folded.constData(), int(folded.size()), SQLITE_STATIC);
        return sqlite3_step(words) == SQLITE_DONE;
    }
    return false;
}

// After the first failure the remaining entries are skipped and the whole list is rolled back. An
// empty list succeeds.
bool KivSearchDatabase::addEntries(qint64 contact, const QList<Entry>& entries) {
    if (!exec("SAVEPOINT kiv_add")) return false;
    Statement insert{
        prepare("INSERT INTO messages(id, contact, record, time, dir, text) VALUES (?1, ?2, ?3, "
                "?4, ?5, ?6)")};
    Statement words{prepare("INSERT INTO words(rowid, text) VALUES (?1, ?2)")};
    bool done = insert && words;
    for (const Entry& entry : entries)
        if (done) done = insertEntry(insert, words, contact, entry);
    if (done && exec("RELEASE kiv_add")) return true;
    exec("ROLLBACK TO kiv_add");
    exec("RELEASE kiv_add");
    return false;
}

// IMMEDIATE takes the write lock here, so any waiting for another writer happens now and not at
// the first change. A second call before commitBatch() fails, since transactions do not nest.
bool KivSearchDatabase::beginBatch() {
    return exec("BEGIN IMMEDIATE");
}

bool KivSearchDatabase::commitBatch() {
    return exec("COMMIT");
}

// False also when the query itself fails.
bool KivSearchDatabase::hasEntry(qint64 contact, unsigned int record) {
    Statement query{prepare("SELECT 1 FROM messages WHERE contact = ?1 AND record = ?2")};
    if (!query) return false;
    sqlite3_bind_int64(query, 1, contact);
    sqlite3_bind_int64(query, 2, record);
    return sqlite3_step(query) == SQLITE_ROW;
}

// True means that the statement ran, even if no contact has this id.
bool KivSearchDatabase::setContactState(qint64 contact, bool complete, qint64 fileSize,
                                        qint64 fileTime, int records) {
    Statement update{prepare(
        "UPDATE contacts SET complete = ?2, size = ?3, mtime = ?4, records = ?5 WHERE id = ?1")};
    if (!update) return false;
    sqlite3_bind_int64(update, 1, contact);
    sqlite3_bind_int(update, 2, complete ? 1 : 0);
    sqlite3_bind_int64(update, 3, fileSize);
    sqlite3_bind_int64(update, 4, fileTime);
    sqlite3_bind_int(update, 5, records);
    return sqlite3_step(update) == SQLITE_DONE;
}

// The inner query picks at most `limit` ids from the words alone; only those rows are then joined
// to their texts and contacts. An empty expression must not reach MATCH, where it would be a
// syntax error.
QList<KivSearchHit> KivSearchDatabase::search(const QString& query, int limit) {
    const QString expression = KivSearchText::matchExpression(query);
    if (expression.isEmpty() || limit <= 0) return {};
    // The word index hands out ids newest first and stops at the limit, so
    // a one-letter query costs no more than a long one.
    Statement select{prepare(
        "SELECT c.directory, m.record, m.time, m.dir, m.text FROM"
        " (SELECT rowid AS id FROM words WHERE words MATCH ?1 ORDER BY rowid DESC LIMIT ?2) AS f"
        " JOIN messages m ON m.id = f.id JOIN contacts c ON c.id = m.contact ORDER BY m.id DESC")};
    if (!select) return {};
    bindText(select, 1, expression);
    sqlite3_bind_int(select, 2, limit);
    const QStringList words = KivSearchText::queryWords(query);
    QList<KivSearchHit> hits;
    while (sqlite3_step(select) == SQLITE_ROW) {
        KivSearchHit hit;
        hit.directory = columnText(select, 0);
        // The directory name is percent-encoded: "%2B7" becomes "+7".
        hit.contact = QString::fromUtf8(QByteArray::fromPercentEncoding(hit.directory.toUtf8()));
        hit.record = unsigned(sqlite3_column_int64(select, 1));
        hit.time = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(select, 2));
        hit.dir = sqlite3_column_int(select, 3);
        hit.text = columnText(select, 4);
        hit.highlights = KivSearchText::highlights(hit.text, words);
        hits.append(hit);
    }
    return hits;
}

// In WAL mode recent changes stay in the "-wal" file until a checkpoint, so it is counted too. A
// missing file adds 0.
qint64 KivSearchDatabase::fileSize() const {
    qint64 size = 0;
    for (const char* suffix : {"", "-wal"}) size += QFileInfo(path_ + suffix).size();
    return size;
}
