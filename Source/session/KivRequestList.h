// The pending requests, oldest first. Added on the main thread, looked up and
// removed there and on the core's event thread: every call takes the list's
// lock. A lookup hands out a shared reference, so the request stays valid for
// its finder after another thread removed it from the list.
#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

#include "KivProtocolRequest.h"

using KivRequestRef = std::shared_ptr<const KivProtocolRequest>;

class KivRequestList {
  public:
    KivRequestRef addRequest(QObject* object, int reqType, int reqId, const QString& strParam1 = {},
                             const QString& strParam2 = {}, int intParam1 = 0);
    // The oldest request matching all three, or null.
    KivRequestRef getRequest(const QObject* object, int reqType, int reqId) const;
    // The oldest request with this sequence number, or null. Answers are
    // matched by this alone; the kind is then read from the request.
    KivRequestRef getRequestWithId(int reqId) const;
    // Removes this very request; one no longer in the list is left alone.
    void delRequest(const KivRequestRef& request);

    std::size_t size() const;

  private:
    mutable std::mutex mutex_;
    std::vector<KivRequestRef> requests_;
};
