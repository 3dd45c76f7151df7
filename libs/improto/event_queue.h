// The process-wide event queue: the I/O thread appends one event per decoded
// packet or error, the event thread takes them off and hands them to callbacks.
#pragma once

#include <cstdint>

#include "packet.h"

struct TDovConnection;

struct dov_event_t {
    dov_event_t* next;
    dov_event_t* prev;
    uint32_t connectId;
    uint32_t connectNo;
    int code;
    int pending;  // 0 ready, 1 declined, 2 being dispatched
    int dropped;  // set (atomically) when dropped while being dispatched
    TDovPacket pkt;
};

// Events gathered by one framing pass, appended to the queue in one step so
// that the queue lock and the event thread's wake-up are paid once per read.
struct dov_event_batch_t {
    dov_event_t* head = nullptr;
    dov_event_t* tail = nullptr;
};

// A new event of pcon with a zeroed packet holding seq and msg.
dov_event_t* new_event(const TDovConnection* pcon, int code, uint32_t seq, uint32_t msg);
// Releases the packet's contents, then the event.
void free_event(dov_event_t* ev);

void batch_add(dov_event_batch_t* batch, dov_event_t* ev);
// Appends the batch at the tail and wakes the event thread; the batch is emptied.
// I/O thread only: it also refills that thread's reserve of event shells, which
// release_event_reserve frees when the thread ends.
void queue_batch(dov_event_batch_t* batch);

// Queues an error event of pcon (code negative, packet holding only seq and msg).
void error_event(TDovConnection* pcon, int code, uint32_t seq, uint32_t msg);
// Undelivered events (queued, declined or in dispatch) at which a connection's
// socket is no longer served: the I/O thread leaves it unread until the
// connection's callback has delivered half of them.
constexpr int DOV_EVENT_BACKLOG_MARK = 10000;
// The number of pcon's undelivered events.
int event_backlog(const TDovConnection* pcon);
// True from the moment pcon's backlog reaches the mark until it is down to
// half of it; the event thread wakes the I/O thread then.
bool event_backlog_full(const TDovConnection* pcon);

// Removes and frees every queued event of pcon.
void drop_connection_events(TDovConnection* pcon);
// Offers again every queued event of pcon that a callback declined.
void reenable_connection_events(const TDovConnection* pcon);

// Events the event thread has taken off the queue to dispatch, in queue order.
// They stay in their places, marked as in dispatch, until the claim is settled.
constexpr int DOV_CLAIM_MAX = 64;
struct dov_claim_t {
    dov_event_t* events[DOV_CLAIM_MAX];
    // Per dispatched event: its connection was still there (a handled event
    // re-enables the events its connection declined).
    bool handled[DOV_CLAIM_MAX];
    int count = 0;
    // Events dispatched so far; when `declined`, the last of them was declined.
    int done = 0;
    bool declined = false;
};

// Settles the claim (the first `done` events are removed and recycled, or the
// last of them declined; the events not dispatched become ready again), then
// blocks until ready events arrive and claims them: several when no event of
// the queue is declined, else the first ready one. Returns false once the
// queue is stopped. One lock round trip serves the whole claim.
bool claim_events(dov_claim_t* claim);
// Whether an event of the claim was dropped (its connection disconnected)
// after it was claimed; such an event is settled without being dispatched.
bool event_dropped(const dov_event_t* ev);

// Makes claim_events return false; event_queue_restart undoes that after freeing
// whatever is still queued.
void event_queue_stop();
void event_queue_restart();
void release_event_reserve();
