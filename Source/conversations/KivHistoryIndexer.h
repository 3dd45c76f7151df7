// Keeps the search index in step with the history files, on a worker thread
// of its own: builds it when it is missing or damaged, takes up indexing cut
// short, reads a contact's file again after a delete or merge and adds every
// appended message. It reads the files through the history store and never
// touches the model.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

#include "KivSearchDatabase.h"

class KivHistoryStore;
class KivSmilesSetController;

class KivHistoryIndexer : public QObject {
    Q_OBJECT

  public:
    // Records read from a file per transaction.
    static constexpr int kReadStep = 20000;
    // Records indexed per transaction while building (in whole contacts).
    static constexpr int kEntriesPerBatch = 20000;

    // `stop` ends long work early; what it leaves is taken up next time.
    KivHistoryIndexer(KivHistoryStore& store, const QString& databasePath,
                      const std::atomic<bool>& stop);
    ~KivHistoryIndexer() override;

    // Opens (or makes) the index and brings every contact up to date.
    void start();
    // A message was appended to the contact's file.
    void appended(const QString& directory, const KivSearchDatabase::Entry& entry);
    // The contact's file was rewritten: index it again.
    void rewritten(const QString& directory);

  signals:
    // The index matches every history file (after start()).
    void ready(bool ok);
    // The contact's part of the index matches its file again.
    void contactIndexed(const QString& directory);

  private:
    // False when cut short.
    bool indexContact(const QString& directory);
    bool isCurrent(const QString& directory);
    void recordFileState(const QString& directory, qint64 contact, int records);
    QString historyPath(const QString& directory) const;

    KivHistoryStore& store_;
    KivSearchDatabase database_;
    const std::atomic<bool>& stop_;
    bool open_ = false;
    std::unique_ptr<KivSmilesSetController> smiles_;
};
