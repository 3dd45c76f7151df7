/*
 * Keeps the requests that await an answer in a vector, in the order they were added. A sender
 * records its request, the answer's handler finds it by number, and delRequest() takes it out;
 * finding alone removes nothing.
 */
#include "KivRequestList.h"

#include <algorithm>

KivRequestRef KivRequestList::addRequest(QObject* object, int reqType, int reqId,
                                         const QString& strParam1, const QString& strParam2,
                                         int intParam1) {
    auto request = std::make_shared<KivProtocolRequest>();
    request->object = object;
    request->requestType = reqType;
    request->reqId = reqId;
    request->strParam1 = strParam1;
    request->strParam2 = strParam2;
    request->intParam1 = intParam1;
    // The request is filled before the lock is taken, so other threads meet it only when complete.
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    return request;
}

KivRequestRef KivRequestList::getRequest(const QObject* object, int reqType, int reqId) const {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(requests_.begin(), requests_.end(), [&](const KivRequestRef& r) {
        // A destroyed asker reads as null here, so its old requests no longer match its address.
        return r->object.data() == object && r->requestType == reqType && r->reqId == reqId;
    });
    return found == requests_.end() ? nullptr : *found;
}

KivRequestRef KivRequestList::getRequestWithId(int reqId) const {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(requests_.begin(), requests_.end(),
                              [&](const KivRequestRef& r) { return r->reqId == reqId; });
    return found == requests_.end() ? nullptr : *found;
}

void KivRequestList::delRequest(const KivRequestRef& request) {
    std::lock_guard lock(mutex_);
    // Compares pointers, not contents: a second request with equal fields stays.
    auto found = std::find(requests_.begin(), requests_.end(), request);
    if (found != requests_.end()) requests_.erase(found);
}

std::size_t KivRequestList::size() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}
