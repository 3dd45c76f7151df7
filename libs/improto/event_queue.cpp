#include "event_queue.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "connection_record.h"
#include "diag.h"
#include "engine.h"

namespace {

std::mutex event_mutex;

// Never destroyed: a process may end without dovShutdown while the event thread waits on it.
std::condition_variable& event_cond() {
    static auto* const cond = new std::condition_variable;
    return *cond;
}

dov_event_t event_queue = {&event_queue, &event_queue, 0, 0, 0, 0, 0, {}};
// Values of dov_event_t::pending. A declined event keeps its place, so the
// events a connection holds back (during the handshake, for instance) are
// offered again in the order they arrived.
constexpr int EVENT_READY = 0;
constexpr int EVENT_DECLINED = 1;
constexpr int EVENT_IN_DISPATCH = 2;
// Queued events declined: while 0, the head is the next event to offer and no
// handled event needs a scan for declined ones.
int declined_count = 0;
bool stopped = false;

// Undelivered events per connection slot (indexed by connectNo). An entry counts
// for the object that queued on its slot last; events of an earlier object of
// that slot, still queued, are left out. A connection held back at the mark is
// read again once half of its backlog has been delivered, so that the I/O
// thread then reads thousands of events per wake-up, not one read's worth.
struct backlog_t {
    uint32_t connectId;
    int count;
    bool held;
};
backlog_t* backlogs = nullptr;
uint32_t backlog_slots = 0;

// Shells of handled events kept for reuse, so that a stream of packets costs no
// allocation per packet. The event thread fills `spare_events` (under the queue
// lock); the I/O thread takes the whole list into its own reserve when it
// queues a batch.
constexpr int SPARE_EVENTS_MAX = 4096;
dov_event_t* spare_events = nullptr;
int spare_count = 0;
thread_local dov_event_t* reserve = nullptr;

void recycle_nolock(dov_event_t* ev) {
    if (spare_count >= SPARE_EVENTS_MAX) {
        delete ev;
        return;
    }
    ev->next = spare_events;
    spare_events = ev;
    ++spare_count;
}

void delete_list(dov_event_t* ev) {
    while (ev != nullptr) {
        dov_event_t* next = ev->next;
        delete ev;
        ev = next;
    }
}

backlog_t* backlog_nolock(uint32_t connectNo, uint32_t connectId) {
    return connectNo < backlog_slots && backlogs[connectNo].connectId == connectId
               ? &backlogs[connectNo]
               : nullptr;
}

void count_queued_nolock(const dov_event_t* ev) {
    if (ev->connectNo >= backlog_slots) {
        const uint32_t slots = std::max(ev->connectNo + 1, backlog_slots * 2);
        auto* grown = static_cast<backlog_t*>(realloc(backlogs, slots * sizeof(backlog_t)));
        if (grown == nullptr) abort();
        std::fill(grown + backlog_slots, grown + slots, backlog_t{0, 0, false});
        backlogs = grown;
        backlog_slots = slots;
    }
    backlog_t& entry = backlogs[ev->connectNo];
    if (entry.connectId != ev->connectId) entry = {ev->connectId, 0, false};
    ++entry.count;
}

void unlink_nolock(dov_event_t* ev) {
    ev->prev->next = ev->next;
    ev->next->prev = ev->prev;
    ev->next = ev->prev = nullptr;
    if (ev->pending == EVENT_DECLINED) --declined_count;
    backlog_t* entry = backlog_nolock(ev->connectNo, ev->connectId);
    if (entry == nullptr) return;
    --entry->count;
    if (entry->held && entry->count < DOV_EVENT_BACKLOG_MARK / 2) {
        entry->held = false;
        wakeup_connection();
    }
}

void append_nolock(dov_event_t* first, dov_event_t* last) {
    first->prev = event_queue.prev;
    last->next = &event_queue;
    event_queue.prev->next = first;
    event_queue.prev = last;
    for (dov_event_t* ev = first; ev != &event_queue; ev = ev->next) count_queued_nolock(ev);
}

void clear_pending_nolock(uint32_t connectId) {
    for (dov_event_t* ev = event_queue.next; ev != &event_queue && declined_count > 0;
         ev = ev->next) {
        if (ev->connectId == connectId && ev->pending == EVENT_DECLINED) {
            ev->pending = EVENT_READY;
            --declined_count;
        }
    }
}

// Frees what a decoded packet owns; events of other codes own nothing.
void release_packet(dov_event_t* ev) {
    debug("----------------Free event----------------\n");
    if (ev->code == 0) free_packet(&ev->pkt);
}

void free_chain(dov_event_t* ev) {
    while (ev != nullptr) {
        dov_event_t* next = ev->next;
        free_event(ev);
        ev = next;
    }
}

}  // namespace

dov_event_t* new_event(const TDovConnection* pcon, int code, uint32_t seq, uint32_t msg) {
    dov_event_t* ev = reserve;
    if (ev != nullptr) {
        reserve = ev->next;
        *ev = dov_event_t{};
    } else {
        ev = new dov_event_t{};
    }
    ev->connectId = pcon->connectId;
    ev->connectNo = pcon->connectNo;
    ev->code = code;
    ev->pkt.seq = seq;
    ev->pkt.msg = msg;
    return ev;
}

void free_event(dov_event_t* ev) {
    release_packet(ev);
    delete ev;
}

void batch_add(dov_event_batch_t* batch, dov_event_t* ev) {
    ev->next = nullptr;
    ev->prev = batch->tail;
    if (batch->tail != nullptr) {
        batch->tail->next = ev;
    } else {
        batch->head = ev;
    }
    batch->tail = ev;
}

void queue_batch(dov_event_batch_t* batch) {
    if (batch->head == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(event_mutex);
        append_nolock(batch->head, batch->tail);
        if (reserve == nullptr) {
            reserve = spare_events;
            spare_events = nullptr;
            spare_count = 0;
        }
    }
    event_cond().notify_one();
    batch->head = batch->tail = nullptr;
}

void error_event(TDovConnection* pcon, int code, uint32_t seq, uint32_t msg) {
    dov_event_batch_t batch;
    batch_add(&batch, new_event(pcon, code, seq, msg));
    queue_batch(&batch);
}

void drop_connection_events(TDovConnection* pcon) {
    dov_event_batch_t dropped;
    {
        std::lock_guard<std::mutex> lock(event_mutex);
        for (dov_event_t* ev = event_queue.next; ev != &event_queue;) {
            dov_event_t* next = ev->next;
            if (ev->connectId != pcon->connectId) {
                ev = next;
                continue;
            }
            // An event in dispatch belongs to the event thread, which drops it;
            // one it has claimed but not reached yet is never dispatched.
            if (ev->pending == EVENT_IN_DISPATCH) {
                std::atomic_ref<int>(ev->dropped).store(1, std::memory_order_release);
            } else {
                unlink_nolock(ev);
                batch_add(&dropped, ev);
            }
            ev = next;
        }
    }
    // Packets are released outside the queue lock: the I/O thread may be waiting on it.
    free_chain(dropped.head);
}

int event_backlog(const TDovConnection* pcon) {
    std::lock_guard<std::mutex> lock(event_mutex);
    const backlog_t* entry = backlog_nolock(pcon->connectNo, pcon->connectId);
    return entry != nullptr ? entry->count : 0;
}

bool event_backlog_full(const TDovConnection* pcon) {
    std::lock_guard<std::mutex> lock(event_mutex);
    backlog_t* entry = backlog_nolock(pcon->connectNo, pcon->connectId);
    if (entry == nullptr) return false;
    if (entry->count >= DOV_EVENT_BACKLOG_MARK) entry->held = true;
    return entry->held;
}

void reenable_connection_events(const TDovConnection* pcon) {
    {
        std::lock_guard<std::mutex> lock(event_mutex);
        clear_pending_nolock(pcon->connectId);
    }
    event_cond().notify_one();
}

bool event_dropped(const dov_event_t* ev) {
    return std::atomic_ref<int>(const_cast<int&>(ev->dropped)).load(std::memory_order_acquire) != 0;
}

bool claim_events(dov_claim_t* claim) {
    // Packets are released before the lock: freeing them takes the longest.
    for (int i = 0; i < claim->done; ++i) {
        if (!(claim->declined && i == claim->done - 1)) release_packet(claim->events[i]);
    }
    std::unique_lock<std::mutex> lock(event_mutex);
    for (int i = 0; i < claim->count; ++i) {
        dov_event_t* ev = claim->events[i];
        if (i >= claim->done) {
            ev->pending = EVENT_READY;
        } else if (claim->declined && i == claim->done - 1) {
            ev->pending = EVENT_DECLINED;
            ++declined_count;
        } else {
            unlink_nolock(ev);
            if (claim->handled[i] && declined_count > 0) clear_pending_nolock(ev->connectId);
            recycle_nolock(ev);
        }
    }
    claim->count = claim->done = 0;
    claim->declined = false;
    for (;;) {
        if (stopped) return false;
        dov_event_t* ev = event_queue.next;
        if (declined_count > 0) {
            while (ev != &event_queue && ev->pending != EVENT_READY) ev = ev->next;
        }
        if (ev != &event_queue) break;
        event_cond().wait(lock);
    }
    // With declined events in the queue each one claimed must be the first
    // ready one at its time, so one at a time.
    const int limit = declined_count > 0 ? 1 : DOV_CLAIM_MAX;
    for (dov_event_t* ev = event_queue.next; ev != &event_queue && claim->count < limit;
         ev = ev->next) {
        if (ev->pending != EVENT_READY) continue;
        ev->pending = EVENT_IN_DISPATCH;
        claim->events[claim->count++] = ev;
    }
    return true;
}

void event_queue_stop() {
    {
        std::lock_guard<std::mutex> lock(event_mutex);
        stopped = true;
    }
    event_cond().notify_all();
}

void event_queue_restart() {
    dov_event_batch_t left;
    {
        std::lock_guard<std::mutex> lock(event_mutex);
        while (event_queue.next != &event_queue) {
            dov_event_t* ev = event_queue.next;
            unlink_nolock(ev);
            batch_add(&left, ev);
        }
        stopped = false;
        free(backlogs);
        backlogs = nullptr;
        backlog_slots = 0;
        delete_list(spare_events);
        spare_events = nullptr;
        spare_count = 0;
    }
    free_chain(left.head);
}

void release_event_reserve() {
    delete_list(reserve);
    reserve = nullptr;
}
