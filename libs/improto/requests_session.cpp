// Status changes, web-session tickets and deletion of stored messages.
#include <mutex>

#include "decode.h"
#include "diag.h"
#include "dov_codes.h"
#include "engine.h"
#include "request_queue.h"

// Queues a status change and returns what queue_request returns. The lambda captures its locals by
// reference, title included, so it is usable only while this call is running.
int queue_change_status(TDovConnection* pcon, unsigned int status, const char* spec_status_uri,
                        const char* status_title, unsigned int com_support) {
    const Utf16Text title(status_title);
    // Must equal the bytes the lambda writes, so change both together. Each string costs a 4-byte
    // length plus its bytes: a 10-byte URI and a 6-byte title give 4 + 14 + 10 + 4 + 4 = 36, where
    // the third 4 is the empty description.
    const unsigned long dlen = 4 + (4 + plain_len(spec_status_uri)) + (4 + title.len) + 4 + 4;
    return queue_request(pcon, ZOLM_CS_CHANGE_STATUS, dlen, [&] {
        put_int(pcon, status);
        put_str(pcon, spec_status_uri);
        put_buf(pcon, title.data, static_cast<unsigned int>(title.len));
        // The description always goes out empty, as in the login packet.
        put_buf(pcon, "", 0);
        put_int(pcon, com_support);
    });
}

int queue_webs_session(TDovConnection* pcon) {
    int seq = 0;
    debug("lock connection mutex");
    {
        std::lock_guard<std::mutex> lock(pcon->mutex);
        debug("put header: ZOLM_CS_GET_WEBS_SESSION");
        // The body length is 0 because no put_ call follows the header.
        seq = start_request(pcon, ZOLM_CS_GET_WEBS_SESSION, 0);
        debug("unlock connection mutex");
    }
    // A negative value is an error code, handed back without waking the connection.
    if (seq < 0) return seq;
    debug("wakeup connection");
    wakeup_connection();
    debug("return sequence: %d", seq);
    return seq;
}

int queue_delete_offline_message(TDovConnection* pcon, const char* uidl) {
    int result = DOV_OK;
    {
        std::lock_guard<std::mutex> lock(pcon->mutex);
        result = delete_offline_message(pcon, reinterpret_cast<const unsigned char*>(uidl));
    }
    // Wakes the connection after the lock's scope has ended, and not at all if the call failed.
    if (result == DOV_OK) wakeup_connection();
    return result;
}

int dovChangeStatus(TDovConnection* pcon, unsigned int status, const char* spec_status_uri,
                    const char* status_title, const char* /*status_desc*/,
                    unsigned int com_support) {
    const int check = request_check(pcon);
    return check != DOV_OK
               ? check
               : queue_change_status(pcon, status, spec_status_uri, status_title, com_support);
}

int dovGetWEBSSession(TDovConnection* pcon) {
    const int check = request_check(pcon);
    return check != DOV_OK ? check : queue_webs_session(pcon);
}

int dovDeleteOfflineMessage(TDovConnection* pcon, const char* uidl) {
    const int check = request_check(pcon);
    return check != DOV_OK ? check : queue_delete_offline_message(pcon, uidl);
}
