#include "event_queue.h"

#include <condition_variable>
#include <mutex>

#include "connection.h"
#include "diag.h"

namespace {

std::mutex event_mutex;
std::condition_variable event_cond;
dov_event_t event_queue = {&event_queue, &event_queue, 0, 0, 0, 0, {}};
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

void unlink_nolock(dov_event_t* ev) {
    ev->prev->next = ev->next;
    ev->next->prev = ev->prev;
    ev->next = ev->prev = nullptr;
    if (ev->pending == EVENT_DECLINED) --declined_count;
}

void append_nolock(dov_event_t* first, dov_event_t* last) {
    first->prev = event_queue.prev;
    last->next = &event_queue;
    event_queue.prev->next = first;
    event_queue.prev = last;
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
    debug("----------------Free event----------------\n");
    if (ev->code == 0) free_packet(&ev->pkt);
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
    event_cond.notify_one();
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
            // The event in dispatch belongs to the event thread, which drops it.
            if (ev->connectId == pcon->connectId && ev->pending != EVENT_IN_DISPATCH) {
                unlink_nolock(ev);
                batch_add(&dropped, ev);
            }
            ev = next;
        }
    }
    // Packets are released outside the queue lock: the I/O thread may be waiting on it.
    free_chain(dropped.head);
}

void reenable_connection_events(const TDovConnection* pcon) {
    {
        std::lock_guard<std::mutex> lock(event_mutex);
        clear_pending_nolock(pcon->connectId);
    }
    event_cond.notify_one();
}

dov_event_t* take_event(dov_event_t* done, bool handled) {
    if (done != nullptr) {
        debug("----------------Free event----------------\n");
        if (done->code == 0) free_packet(&done->pkt);
    }
    std::unique_lock<std::mutex> lock(event_mutex);
    if (done != nullptr) {
        unlink_nolock(done);
        if (handled) clear_pending_nolock(done->connectId);
        recycle_nolock(done);
    }
    for (;;) {
        if (stopped) return nullptr;
        dov_event_t* ev = event_queue.next;
        if (declined_count > 0) {
            while (ev != &event_queue && ev->pending != EVENT_READY) ev = ev->next;
        }
        if (ev != &event_queue) {
            ev->pending = EVENT_IN_DISPATCH;
            return ev;
        }
        event_cond.wait(lock);
    }
}

void decline_event(dov_event_t* ev) {
    std::lock_guard<std::mutex> lock(event_mutex);
    ev->pending = EVENT_DECLINED;
    ++declined_count;
}

void event_queue_stop() {
    {
        std::lock_guard<std::mutex> lock(event_mutex);
        stopped = true;
    }
    event_cond.notify_all();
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
