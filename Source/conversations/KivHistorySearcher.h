// Answers searches on a thread of its own, over a read-only connection to
// the search index. Skips a request when a newer one is already waiting.
#pragma once

#include <QObject>

#include <atomic>

#include "KivSearchDatabase.h"

class KivHistorySearcher : public QObject {
    Q_OBJECT

  public:
    KivHistorySearcher(const QString& databasePath, const std::atomic<int>& latestTicket);

    void search(int ticket, const QString& text, int limit);

  signals:
    void found(int ticket, const QList<KivSearchHit>& hits);

  private:
    KivSearchDatabase database_;
    const std::atomic<int>& latestTicket_;
};
