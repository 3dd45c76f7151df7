#include "KivConnectionBridge.h"

bool KivConnectionBridge::hasRequestWithId(int reqId) {
    return connection_.requests().getRequestWithId(reqId) != nullptr;
}

void KivConnectionBridge::webSessionReply(int reqId, const std::optional<QString>& ticket) {
    const KivRequestRef request = connection_.requests().getRequestWithId(reqId);
    if (!request || request->requestType != RequestWebSession) return;
    // A refused ticket leaves the page unopened; the request is answered either way.
    if (ticket) connection_.sessionAuthorized(*ticket, request->strParam1);
    connection_.requests().delRequest(request);
}
