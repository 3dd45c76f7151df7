// The connection tests every request starts with, and its header.
#include <cstring>

#include "diag.h"
#include "dov_codes.h"
#include "engine.h"
#include "request_queue.h"

// The table lookup comes first, so pcon is not dereferenced unless it is valid, and both tests
// share one lock.
int request_check(TDovConnection* pcon) {
    std::lock_guard<std::mutex> lock(connection_mutex);
    if (!connection_valid_nolock(pcon)) return DOV_INVALID_CONNECTION;
    return pcon->connected ? DOV_OK : DOV_NOT_CONNECTED;
}

unsigned long plain_len(const char* text) {
    return text != nullptr ? strlen(text) : 0;
}

// Checks room for the whole packet first, so a header never goes out without space for its body.
int start_request(TDovConnection* pcon, unsigned long msg, unsigned long dlen) {
    if (!output_has_room(pcon, dlen)) {
        debug("output buffer full: request msg=%lx refused\n", msg);
        return DOV_IO_ERROR;
    }
    return static_cast<int>(put_hdr(pcon, msg, dlen));
}
