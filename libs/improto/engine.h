// Internal to the core: the connection table, the two threads and the small
// operations the I/O thread, the event thread and the handshake share.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <thread>

#include "connection_record.h"

// The connection table. connection_count is one more than the highest slot
// ever used; connection_size is the number of slots allocated.
extern std::mutex connection_mutex;
extern TDovConnection** connections;
extern uint32_t connection_count;
extern uint32_t connection_size;

// Wake-up pipe of the I/O thread (read end, write end; -1 when it could not be made).
extern int select_pipe[2];

// Most bytes one read of a socket takes. A whole buffer of packets per read
// keeps the system calls, locks and wake-ups per packet few.
constexpr size_t DOV_READ_CHUNK = 64 * 1024;

// Ping period used when the server names none (or 0), in seconds.
constexpr time_t DOV_DEFAULT_PING_PERIOD = 30;

// Starts the pipe and both threads unless they are running.
void connection_init();

// False after dovShutdown until the next connection_init.
bool engine_running();
// Frees the table array once it holds no connection and the threads are stopped.
void release_table_if_unused_nolock();

// True when pcon is a live connection of the table; caller holds connection_mutex.
bool connection_valid_nolock(const TDovConnection* pcon);
bool connection_valid(const TDovConnection* pcon);

// Releases the record and everything it owns; it must no longer be in the table.
void destroy_connection(TDovConnection* pcon);

// The I/O thread's loop; returns when connection_stop_requested() is true.
void connection_run();
bool connection_stop_requested();

// The event thread's loop; returns once the queue is stopped.
void event_run();
// Called by dovFree once pcon has left the table (so that no callback of it can
// start), without the table lock. While pcon's callback runs on the event
// thread, waits until it has returned. When called from that callback itself,
// returns true instead: the event thread destroys pcon once the callback returns.
bool defer_free_of_dispatching(TDovConnection* pcon);
// Resets the dispatch statistics for the next start of the event thread.
void event_run_reset();

// Stores the text of the last error, cut to 127 bytes.
void set_errstr(TDovConnection* pcon, const char* text);

// Counts every change of what the event thread reads to dispatch an event
// (a connection leaving the table, `connected`, the callback), so that it
// looks again under the locks only after a change. Bumped after the change.
extern std::atomic<uint64_t> dispatch_generation;
inline void dispatch_state_changed() {
    dispatch_generation.fetch_add(1);
}

// Installs the event callback; caller holds pcon->mutex.
void install_callback(TDovConnection* pcon, dov_callback_t callback, void* data);

// Makes the I/O thread leave its wait at once.
void wakeup_connection();
// Closes and frees the tunnel; connected is not touched. Caller holds pcon->mutex.
// Callers outside the I/O thread then wake it: a poll() in progress keeps the
// socket open (and its peer waiting) until it returns.
void close_connection(TDovConnection* pcon);

// Cuts complete packets out of pcon->ibuf, decodes them and queues their events
// (I/O thread, pcon->mutex held).
void check_msg(TDovConnection* pcon);

// Applies a ping period sent by the server: 0 keeps the current one; a running
// ping schedule moves by the difference; no schedule is started. pcon->mutex held.
void apply_ping_period(TDovConnection* pcon, uint32_t period);

// Waits on pcon->cond until pcon->verdict is no longer DOV_VERDICT_PENDING or
// timeout seconds pass (timeout <= 0: no limit). lock holds pcon->mutex.
// Returns 0 when a verdict arrived, ETIMEDOUT otherwise.
int wait_event(TDovConnection* pcon, std::unique_lock<std::mutex>& lock, int timeout);
