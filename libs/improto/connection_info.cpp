// What the application and tools may read of a connection record: the last
// error, the server's ping period and how far the handshake got.
#include <algorithm>
#include <cstring>

#include "engine.h"
#include "improto.h"

// Lets callers that hold only a handle read single facts from a connection record. Each function
// locks connection_mutex, checks the handle against the table, and only then locks the
// connection's own mutex. The table lock stays held until the return, so dovFree, which needs it
// to unlink a record, cannot remove the record in the middle of a read.
int dovErrorText(TDovConnection* pcon, char* buf, int size) {
    if (buf == nullptr || size <= 0) return DOV_WRONG_PARAMETER;
    buf[0] = '\0';
    std::lock_guard<std::mutex> table(connection_mutex);
    if (!connection_valid_nolock(pcon)) return DOV_INVALID_CONNECTION;
    std::lock_guard<std::mutex> lock(pcon->mutex);
    // The copy is cut to fit: with size 10 and a 20-character error, 9 bytes and the terminator
    // are written and 9 is returned.
    const size_t len = strnlen(pcon->errstr, std::min(sizeof pcon->errstr, size_t(size) - 1));
    memcpy(buf, pcon->errstr, len);
    buf[len] = '\0';
    return static_cast<int>(len);
}

int dovPingPeriod(TDovConnection* pcon) {
    std::lock_guard<std::mutex> table(connection_mutex);
    if (!connection_valid_nolock(pcon)) return DOV_INVALID_CONNECTION;
    std::lock_guard<std::mutex> lock(pcon->mutex);
    return static_cast<int>(pcon->ping_timeout);
}

int dovHandshakeInfo(TDovConnection* pcon, TDovHandshakeInfo* info) {
    if (info == nullptr) return DOV_WRONG_PARAMETER;
    *info = TDovHandshakeInfo{};
    std::lock_guard<std::mutex> table(connection_mutex);
    if (!connection_valid_nolock(pcon)) return DOV_INVALID_CONNECTION;
    std::lock_guard<std::mutex> lock(pcon->mutex);
    info->tunnel_open = pcon->tunnel_open;
    info->hello_answered = pcon->hello_answered;
    // Without an answer hello_at holds no time for this handshake, so hello_ms keeps its initial
    // value.
    if (pcon->hello_answered) {
        info->hello_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              pcon->hello_at - pcon->connect_started)
                                              .count());
    }
    return DOV_OK;
}
