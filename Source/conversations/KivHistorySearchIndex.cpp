/*
 * Links the main thread to two worker threads, one that indexes and one that searches the same
 * database. Requests are queued to the workers as lambdas, and answers come back as signals
 * handled on this object's thread. The workers share only `stop_` and `latestTicket_` with it by
 * reference, besides the store; `rewriting_` stays on the main thread and hides contacts whose
 * index is out of date.
 */
#include "KivHistorySearchIndex.h"

#include <QDeadlineTimer>

#include "KivHistory.h"
#include "KivHistoryIndexer.h"
#include "KivHistorySearcher.h"
#include "KivHistoryStore.h"
#include "KivHistoryText.h"
#include "KivMainThread.h"
#include "KivSmilesSetController.h"

namespace {

// Indexing stops between steps of a few thousand records, so this is ample.
constexpr int kStopLimitMs = 30000;

void stopThread(QThread& thread) {
    // quit() takes effect only when the running task returns, so the wait has a limit; terminate()
    // is the last resort, and the second wait() makes sure the thread has ended before its object
    // goes.
    thread.quit();
    if (!thread.wait(QDeadlineTimer(kStopLimitMs))) {
        thread.terminate();
        thread.wait();
    }
}

}  // namespace

KivHistorySearchIndex::KivHistorySearchIndex(KivHistoryStore& store, QObject* parent)
    : QObject(parent),
      store_(store),
      databasePath_(store.root().prepare({store.account(), fileName()})),
      smiles_(std::make_unique<KivSmilesSetController>()) {
    // Passing hits from the search thread in a queued signal needs the list type registered.
    qRegisterMetaType<QList<KivSearchHit>>();
    indexer_ = new KivHistoryIndexer(store_, databasePath_, stop_);
    // A worker is made without a parent because an object with one cannot be moved to another
    // thread; it is deleted when its thread finishes.
    indexer_->moveToThread(&indexThread_);
    connect(&indexThread_, &QThread::finished, indexer_, &QObject::deleteLater);
    searcher_ = new KivHistorySearcher(databasePath_, latestTicket_);
    searcher_->moveToThread(&searchThread_);
    connect(&searchThread_, &QThread::finished, searcher_, &QObject::deleteLater);

    connect(indexer_, &KivHistoryIndexer::ready, this, [this](bool ok) {
        ready_ = ok;
        emit indexReady(ok);
    });
    connect(indexer_, &KivHistoryIndexer::contactIndexed, this, [this](const QString& directory) {
        rewriting_.remove(directory);
        emit indexChanged();
    });
    connect(searcher_, &KivHistorySearcher::found, this, &KivHistorySearchIndex::deliver);
    indexThread_.start(QThread::LowPriority);
    searchThread_.start();
    // The store reports changes only from here on, when both workers exist to take them.
    store_.setObserver(this);
}

KivHistorySearchIndex::~KivHistorySearchIndex() {
    // The observer goes first so that no new work is queued, then `stop_` lets a long indexing run
    // return early and the thread reach its quit().
    store_.setObserver(nullptr);
    stop_ = true;
    stopThread(indexThread_);
    stopThread(searchThread_);
}

void KivHistorySearchIndex::start() {
    assertMainThread();
    // Without a usable path the indexer is never started, so it ignores later changes too.
    if (databasePath_.isEmpty()) {
        emit indexReady(false);
        return;
    }
    QMetaObject::invokeMethod(indexer_, [indexer = indexer_] { indexer->start(); });
}

int KivHistorySearchIndex::search(const QString& text, int limit) {
    assertMainThread();
    // Raising the ticket outdates earlier searches: once ticket 4 is given out, deliver() drops
    // the hits for ticket 3.
    const int ticket = ++latestTicket_;
    QMetaObject::invokeMethod(searcher_, [searcher = searcher_, ticket, text, limit] {
        searcher->search(ticket, text, limit);
    });
    return ticket;
}

void KivHistorySearchIndex::deliver(int ticket, const QList<KivSearchHit>& hits) {
    if (ticket != latestTicket_) return;
    QList<KivSearchHit> current;
    // Hits in a contact being indexed again may carry record numbers that have since changed.
    for (const KivSearchHit& hit : hits)
        if (!rewriting_.contains(hit.directory)) current.append(hit);
    emit resultsReady(ticket, current);
}

QString KivHistorySearchIndex::directoryOf(const KivHistory& history) const {
    // Only the contact histories of this account: "<account>/<contact>/history.vtq".
    const QStringList& file = history.file();
    // The spam history has two path components, so it gives an empty name and both observer
    // methods ignore it.
    if (file.size() != 3 || file[0] != store_.account()) return {};
    return file[1];
}

void KivHistorySearchIndex::historyAppended(const KivHistory& history,
                                            const KivHistoryMessage& message) {
    assertMainThread();
    const QString directory = directoryOf(history);
    if (directory.isEmpty()) return;
    // The row text is made here with this thread's own smiles set; the indexer has a separate one
    // for its thread.
    KivSearchDatabase::Entry entry{message.msgId, message.dateTime.toSecsSinceEpoch(), message.dir,
                                   KivHistoryText::rowText(message, *smiles_)};
    QMetaObject::invokeMethod(
        indexer_, [indexer = indexer_, directory, entry] { indexer->appended(directory, entry); });
}

void KivHistorySearchIndex::historyRewritten(const KivHistory& history) {
    assertMainThread();
    const QString directory = directoryOf(history);
    if (directory.isEmpty()) return;
    // Marked before the work is queued, so hits arriving in between are already held back;
    // contactIndexed() lifts the mark.
    rewriting_.insert(directory);
    QMetaObject::invokeMethod(indexer_,
                              [indexer = indexer_, directory] { indexer->rewritten(directory); });
}
