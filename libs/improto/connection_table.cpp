// The process-wide connection table: creating, looking up and freeing
// connection objects.
#include <cstdlib>
#include <cstring>
#include <thread>

#include "broker.h"
#include "diag.h"
#include "dov_codes.h"
#include "engine.h"
#include "event_queue.h"
#include "improto.h"

// Keeps the live connection records in a growing array of pointers guarded by connection_mutex. A
// handle is valid only while the slot named by its connectNo points back at it. dovInit builds a
// record and enters it last; dovFree disconnects, clears the slot under the lock and then destroys
// the record, unless a running callback delays that. Locks are taken in the order
// connection_mutex, the record's mutex, handler_mutex, and new code must keep to it.
std::mutex connection_mutex;
std::atomic<uint64_t> dispatch_generation{0};
TDovConnection** connections = nullptr;
uint32_t connection_count = 0;
uint32_t connection_size = 0;

namespace {

constexpr uint32_t INITIAL_TABLE_SIZE = 16;
uint32_t connection_seq = 0;

char* copy_string(const char* text) {
    return text != nullptr ? strdup(text) : nullptr;
}

// Needs connection_mutex held. Slots emptied by dovFree are reused first, so the array grows only
// when every slot is taken: 16 entries, then 32, then 64.
uint32_t free_slot_nolock() {
    for (uint32_t slot = 0; slot < connection_count; ++slot) {
        if (connections[slot] == nullptr) return slot;
    }
    if (connection_count == connection_size) {
        const uint32_t size = connection_size == 0 ? INITIAL_TABLE_SIZE : connection_size * 2;
        const size_t bytes = size * sizeof(TDovConnection*);  // NOLINT(bugprone-sizeof-expression)
        auto* grown = static_cast<TDovConnection**>(realloc(connections, bytes));
        if (grown == nullptr) abort();
        for (uint32_t slot = connection_size; slot < size; ++slot) grown[slot] = nullptr;
        connections = grown;
        connection_size = size;
    }
    return connection_count++;
}

}  // namespace

bool connection_valid_nolock(const TDovConnection* pcon) {
    return pcon != nullptr && pcon->connectNo < connection_count &&
           connections[pcon->connectNo] == pcon;
}

// The answer can be out of date as soon as the lock is dropped. Code that goes on to use the
// record calls the nolock form and keeps connection_mutex.
bool connection_valid(const TDovConnection* pcon) {
    std::lock_guard<std::mutex> lock(connection_mutex);
    return connection_valid_nolock(pcon);
}

// Needs connection_mutex held. The array goes only when the engine has stopped and every slot is
// empty; with both counters back at 0, the next dovInit starts again at 16 entries.
void release_table_if_unused_nolock() {
    if (engine_running()) return;
    for (uint32_t slot = 0; slot < connection_count; ++slot) {
        if (connections[slot] != nullptr) return;
    }
    free(connections);
    connections = nullptr;
    connection_count = connection_size = 0;
}

TDovConnection* dovInit(const char* host, int port, proxy_type_t proxy_type,
                        const char* proxy_url) {
    if (host == nullptr) {
        // The broker's port replaces the one passed in. This exchange can take long, so it runs
        // before connection_mutex is taken.
        host = get_default_host(&port, proxy_type, proxy_url);
        if (host == nullptr) return nullptr;
    }
    connection_init();
    auto* pcon = new TDovConnection;
    pcon->port = static_cast<uint16_t>(port);
    pcon->host = copy_string(host);
    // A proxy type without a URL is ignored, and the record stays at PROXY_TYPE_NONE.
    if (proxy_type != PROXY_TYPE_NONE && proxy_url != nullptr) {
        pcon->proxy_type = proxy_type;
        pcon->proxy_url = copy_string(proxy_url);
    }
    std::lock_guard<std::mutex> lock(connection_mutex);
    pcon->connectNo = free_slot_nolock();
    pcon->connectId = ++connection_seq;
    connections[pcon->connectNo] = pcon;
    return pcon;
}

void dovSetHandler(TDovConnection* pcon, dov_callback_t callback, void* data) {
    if (pcon == nullptr) return;
    std::lock_guard<std::mutex> lock(pcon->mutex);
    install_callback(pcon, callback, data);
}

void install_callback(TDovConnection* pcon, dov_callback_t callback, void* data) {
    // The caller already holds pcon->mutex. Writing both fields under this lock keeps a reader
    // from pairing a new callback with the old data pointer.
    std::lock_guard<std::mutex> handler(pcon->handler_mutex);
    pcon->callback = callback;
    pcon->callback_data = data;
    dispatch_state_changed();
}

int dovFree(TDovConnection* pcon) {
    bool connected;
    {
        std::lock_guard<std::mutex> table(connection_mutex);
        if (!connection_valid_nolock(pcon)) return DOV_INVALID_CONNECTION;
        connected = pcon->connected != 0;
    }
    if (connected) dovDisconnect(pcon);
    {
        // The lock was released for the disconnect, so another thread may have freed the record
        // meanwhile; the handle has to be checked again.
        std::lock_guard<std::mutex> table(connection_mutex);
        if (!connection_valid_nolock(pcon)) return DOV_INVALID_CONNECTION;
        std::lock_guard<std::mutex> lock(pcon->mutex);
        connections[pcon->connectNo] = nullptr;
        dispatch_state_changed();
        pcon->connectId = 0;
        release_table_if_unused_nolock();
    }
    // Out of the table no new callback can start; one that is running ends first.
    if (defer_free_of_dispatching(pcon)) return DOV_OK;
    // Both locks ended with the block above, because deleting the record also destroys its mutex,
    // which must not be held then.
    destroy_connection(pcon);
    return DOV_OK;
}

void destroy_connection(TDovConnection* pcon) {
    // The connection is closed while the record is still whole. The buffers and strings may be
    // null here, which free accepts.
    if (pcon->proxy != nullptr) close_connection(pcon);
    free(pcon->host);
    free(pcon->proxy_url);
    free(pcon->ibuf);
    free(pcon->obuf);
    delete pcon;
}

void set_errstr(TDovConnection* pcon, const char* text) {
    // Text beyond 127 characters is dropped to leave room for the terminator.
    const size_t len = strnlen(text, sizeof pcon->errstr - 1);
    memcpy(pcon->errstr, text, len);
    pcon->errstr[len] = '\0';
}
