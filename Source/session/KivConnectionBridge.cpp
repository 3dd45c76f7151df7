#include "KivConnectionBridge.h"

bool KivConnectionBridge::hasRequestWithId(int reqId) {
    return connection_.hasRequestWithId(reqId);
}

void KivConnectionBridge::webSessionReply(int reqId, const std::optional<QString>& ticket) {
    connection_.webSessionReply(reqId, ticket);
}
