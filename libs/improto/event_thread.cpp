// The event thread: hands queued events to their connections' callbacks, one
// at a time, and throttles itself when callbacks take most of its time.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <thread>

#include "diag.h"
#include "engine.h"
#include "event_queue.h"

namespace {

// A monotonic clock of a few milliseconds' resolution that costs next to
// nothing to read: two readings per dispatch must not outweigh a small callback.
// Summed over many calls its error averages out, as a call is charged one tick
// exactly as often as it crosses one.
struct coarse_clock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<coarse_clock>;
    [[maybe_unused]] static constexpr bool is_steady = true;  // part of the clock interface
    static time_point now() {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
        return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
    }
};
using steady = coarse_clock;

// Statistics of the event thread, reset by each start.
int first = 1;
steady::time_point start_tp;
steady::duration busy_tp{};

// The connection whose callback runs now, whether dovFree asked (from that
// callback) for the connection to go once it returns, and how many dovFree
// calls wait on dispatch_done for the callback to end. `dispatching` is set
// under connection_mutex (so never to a connection out of the table) and
// cleared without a lock; a waiter counts itself in free_waiters under
// dispatch_mutex before it looks, and the event thread looks at free_waiters
// after clearing, so that one of the two always sees the other.
std::mutex dispatch_mutex;
std::atomic<TDovConnection*> dispatching{nullptr};
std::atomic<int> free_waiters{0};
bool free_after_dispatch = false;  // event thread only
std::atomic<std::thread::id> event_thread_id;

// Never destroyed: a process may end without dovShutdown while a thread waits on it.
std::condition_variable& dispatch_done() {
    static auto* const cond = new std::condition_variable;
    return *cond;
}

long whole_seconds(steady::duration d) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

// Counts the time spent in callbacks and sleeps once it passes half the
// thread's running time (judged once a second has passed). Durations are
// measured exactly: counting whole seconds would charge a full second to any
// call that crosses a second boundary.
void throttle(steady::time_point began, steady::time_point ended) {
    if (first) {
        start_tp = began;
        busy_tp = {};
        first = 0;
    }
    busy_tp += ended - began;
    const steady::duration total = ended - start_tp;
    debug("Busy\t%lu Total %lu\n", whole_seconds(busy_tp), whole_seconds(total));
    if (total >= std::chrono::seconds(1) &&
        static_cast<float>(busy_tp.count()) / static_cast<float>(total.count()) > 0.5f) {
        debug("Slepping...\n");
        sleep(1);
    }
}

// Runs the callback of the event's connection; returns its result (0 when the
// connection is gone, closed or has no callback). A declined event returns non-zero.
// No lock is held while the callback runs: it may call into the core (requests,
// dovDisconnect, dovFree), which takes them itself.
// What dispatch found for a connection under the locks, valid while
// dispatch_generation stays as it was then (event thread only).
struct dispatch_target_t {
    uint64_t generation = ~uint64_t{0};
    uint32_t connectNo = 0;
    uint32_t connectId = 0;
    TDovConnection* pcon = nullptr;
    dov_callback_t callback = nullptr;
    void* data = nullptr;
};
dispatch_target_t target;

// Looks up the event's connection and callback under the locks and marks the
// connection as dispatching; false when the connection is gone.
bool look_up_target(const dov_event_t* ev) {
    std::lock_guard<std::mutex> table(connection_mutex);
    target = dispatch_target_t{};
    target.generation = dispatch_generation.load();
    TDovConnection* pcon = ev->connectNo < connection_count ? connections[ev->connectNo] : nullptr;
    if (pcon == nullptr || pcon->connectId != ev->connectId) return false;
    target.connectNo = ev->connectNo;
    target.connectId = ev->connectId;
    target.pcon = pcon;
    // Read together with `connected`: the handshake swaps the callback and
    // closes a failed session in one step under this lock.
    if (pcon->connected) {
        std::lock_guard<std::mutex> handler(pcon->handler_mutex);
        target.callback = pcon->callback;
        target.data = pcon->callback_data;
    }
    if (target.callback != nullptr) dispatching.store(pcon);
    return true;
}

// Runs the callback of the event's connection; returns its result (0 when the
// connection is gone, closed or has no callback). A declined event returns non-zero.
// No lock is held while the callback runs: it may call into the core (requests,
// dovDisconnect, dovFree), which takes them itself.
int dispatch(dov_event_t* ev, bool* stale) {
    bool known = target.pcon != nullptr && target.connectNo == ev->connectNo &&
                 target.connectId == ev->connectId;
    if (known && target.callback != nullptr) {
        // Marked before the generation is read, as dovFree changes the
        // generation before it reads the mark: either it waits for this
        // callback, or the change is seen here.
        dispatching.store(target.pcon);
        if (dispatch_generation.load() != target.generation) {
            dispatching.store(nullptr);
            known = false;
        }
    } else if (known && dispatch_generation.load() != target.generation) {
        known = false;
    }
    if (!known && !look_up_target(ev)) {
        *stale = true;
        return 0;
    }
    TDovConnection* pcon = target.pcon;
    dov_callback_t callback = target.callback;
    void* data = target.data;
    debug("event_run: dispatch event: connectId=%d code=%d msg=%x\n",
          static_cast<int>(ev->connectId), ev->code, ev->pkt.msg);
    if (callback == nullptr) return 0;
    const steady::time_point began = steady::now();
    const int result = callback(pcon, ev->code, &ev->pkt, data);
    const steady::time_point ended = steady::now();
    dispatching.store(nullptr);
    const bool free_now = free_after_dispatch;
    free_after_dispatch = false;
    if (free_waiters.load() > 0) {
        std::lock_guard<std::mutex> running(dispatch_mutex);
        dispatch_done().notify_all();
    }
    throttle(began, ended);
    if (free_now) {
        destroy_connection(pcon);
        target = dispatch_target_t{};
        *stale = true;
        return 0;
    }
    return result;
}

}  // namespace

bool defer_free_of_dispatching(TDovConnection* pcon) {
    if (std::this_thread::get_id() == event_thread_id) {
        if (dispatching.load() != pcon) return false;
        free_after_dispatch = true;
        return true;
    }
    std::unique_lock<std::mutex> running(dispatch_mutex);
    ++free_waiters;
    dispatch_done().wait(running, [pcon] { return dispatching.load() != pcon; });
    --free_waiters;
    return false;
}

void event_run_reset() {
    first = 1;
}

void event_run() {
    event_thread_id = std::this_thread::get_id();
    target = dispatch_target_t{};
    dov_claim_t claim;
    while (claim_events(&claim)) {
        debug("event_run: %d events to dispatch\n", claim.count);
        while (claim.done < claim.count && !claim.declined) {
            dov_event_t* ev = claim.events[claim.done];
            bool stale = event_dropped(ev);
            const bool declined = !stale && dispatch(ev, &stale) != 0;
            claim.handled[claim.done++] = !stale;
            claim.declined = declined;
        }
    }
    event_thread_id = std::thread::id();
}
