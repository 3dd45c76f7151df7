// Search across every history of the signed-in account, with results while
// the user types. The index (an SQLite file in the account's directory)
// follows every append, delete and merge made through the account's history
// store; a worker thread keeps it up to date, a second one answers searches,
// so that neither indexing nor searching holds up the window.
//
// Construct, connect and call on the main thread.
#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

#include "KivHistoryObserver.h"
#include "KivSearchHit.h"

class KivHistoryIndexer;
class KivHistorySearcher;
class KivHistoryStore;
class KivSmilesSetController;

class KivHistorySearchIndex : public QObject, public KivHistoryObserver {
    Q_OBJECT

  public:
    static constexpr int kDefaultLimit = 50;
    static QString fileName() { return QStringLiteral("search-index.sqlite"); }

    explicit KivHistorySearchIndex(KivHistoryStore& store, QObject* parent = nullptr);
    ~KivHistorySearchIndex() override;

    // Brings the index up to date (building it when needed) in the background.
    void start();
    bool isReady() const { return ready_; }
    const QString& databasePath() const { return databasePath_; }

    // Asks for the newest `limit` messages matching `text`; the answer comes
    // as resultsReady with the returned ticket. An answer to an older ticket
    // than the latest is dropped.
    int search(const QString& text, int limit = kDefaultLimit);

    void historyAppended(const KivHistory& history, const KivHistoryMessage& message) override;
    void historyRewritten(const KivHistory& history) override;

  signals:
    void resultsReady(int ticket, const QList<KivSearchHit>& hits);
    // The index matches the files (false: it cannot be used).
    void indexReady(bool ok);
    // Some contact's part of the index changed: shown results may be stale.
    void indexChanged();

  private:
    QString directoryOf(const KivHistory& history) const;
    void deliver(int ticket, const QList<KivSearchHit>& hits);

    KivHistoryStore& store_;
    QString databasePath_;
    std::atomic<bool> stop_{false};
    std::atomic<int> latestTicket_{0};
    std::unique_ptr<KivSmilesSetController> smiles_;
    QThread indexThread_;
    QThread searchThread_;
    KivHistoryIndexer* indexer_ = nullptr;
    KivHistorySearcher* searcher_ = nullptr;
    // Contacts whose files changed and whose part of the index is being
    // rebuilt: their hits might name old record numbers, so they are held
    // back until then.
    QSet<QString> rewriting_;
    bool ready_ = false;
};
