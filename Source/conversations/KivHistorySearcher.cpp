#include "KivHistorySearcher.h"

KivHistorySearcher::KivHistorySearcher(const QString& databasePath,
                                       const std::atomic<int>& latestTicket)
    : database_(databasePath), latestTicket_(latestTicket) {}

void KivHistorySearcher::search(int ticket, const QString& text, int limit) {
    if (ticket < latestTicket_) return;
    // The index may appear or be made anew after start-up: open on demand.
    if (!database_.isOpen() && !database_.openForReading()) {
        emit found(ticket, {});
        return;
    }
    emit found(ticket, database_.search(text, limit));
}
