// The search index of one account: an SQLite file in the account's directory
// with every stored message's text under a full-text index of its folded
// words. The history files stay the truth: the index is rebuilt from them
// whenever it is missing, damaged or of another version, and each contact's
// part records how much of which file it holds, so that indexing cut short
// (a kill, a crash) is taken up again contact by contact and never answers
// from half-written data.
//
// One object per thread; SQLite's own locking lets a writer and readers share
// the file.
#pragma once

#include <QList>
#include <QString>

#include "KivSearchHit.h"

struct sqlite3;
struct sqlite3_stmt;

class KivSearchDatabase {
  public:
    static constexpr int kVersion = 3;

    struct ContactState {
        qint64 id = -1;
        bool complete = false;
        qint64 fileSize = -1;
        qint64 fileTime = -1;
        int records = 0;
    };
    struct Entry {
        unsigned int record = 0;
        qint64 time = 0;
        int dir = 0;
        QString text;
    };

    explicit KivSearchDatabase(const QString& path);
    ~KivSearchDatabase();
    KivSearchDatabase(const KivSearchDatabase&) = delete;
    KivSearchDatabase& operator=(const KivSearchDatabase&) = delete;

    // Opens the file for writing and checks it; a damaged or foreign one is
    // removed and made anew. False when no index can be had.
    bool openForWriting();
    // Opens an existing index for searching only.
    bool openForReading();
    bool isOpen() const { return db_ != nullptr; }

    ContactState contactState(const QString& directory);
    QStringList contacts();
    // Drops what the index holds of the contact and marks it incomplete;
    // its id.
    qint64 restartContact(const QString& directory);
    void removeContact(const QString& directory);
    // Adds messages of a contact (in one transaction).
    bool addEntries(qint64 contact, const QList<Entry>& entries);
    bool hasEntry(qint64 contact, unsigned int record);
    // Groups the changes up to commitBatch() in one transaction (much faster
    // for a build); each change above is whole on its own all the same.
    bool beginBatch();
    bool commitBatch();
    // Records what the contact's part now reflects of its file.
    bool setContactState(qint64 contact, bool complete, qint64 fileSize, qint64 fileTime,
                         int records);

    // The newest `limit` messages whose words start with every word of the
    // query.
    QList<KivSearchHit> search(const QString& query, int limit);

    // Size of the index file and its journal.
    qint64 fileSize() const;

  private:
    bool open(int flags);
    bool createSchema();
    bool isHealthy();
    void close();
    bool exec(const char* sql);
    sqlite3_stmt* prepare(const char* sql);
    bool insertEntry(sqlite3_stmt* insert, sqlite3_stmt* words, qint64 contact, const Entry& entry);

    QString path_;
    sqlite3* db_ = nullptr;
};
