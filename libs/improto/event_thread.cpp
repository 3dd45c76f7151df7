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
// calls wait on dispatch_done for the callback to end. Guarded by
// dispatch_mutex, which is taken after connection_mutex when both are held.
std::mutex dispatch_mutex;
TDovConnection* dispatching = nullptr;
bool free_after_dispatch = false;
int free_waiters = 0;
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
int dispatch(dov_event_t* ev, bool* stale) {
    TDovConnection* pcon = nullptr;
    dov_callback_t callback = nullptr;
    void* data = nullptr;
    {
        std::lock_guard<std::mutex> table(connection_mutex);
        pcon = ev->connectNo < connection_count ? connections[ev->connectNo] : nullptr;
        if (pcon == nullptr || pcon->connectId != ev->connectId) {
            *stale = true;
            return 0;
        }
        // Read together with `connected`: the handshake swaps the callback and
        // closes a failed session in one step under this lock.
        if (pcon->connected) {
            std::lock_guard<std::mutex> handler(pcon->handler_mutex);
            callback = pcon->callback;
            data = pcon->callback_data;
        }
        if (callback != nullptr) {
            std::lock_guard<std::mutex> running(dispatch_mutex);
            dispatching = pcon;
        }
    }
    debug("event_run: dispatch event: connectId=%d code=%d msg=%x\n",
          static_cast<int>(ev->connectId), ev->code, ev->pkt.msg);
    if (callback == nullptr) return 0;
    const steady::time_point began = steady::now();
    const int result = callback(pcon, ev->code, &ev->pkt, data);
    const steady::time_point ended = steady::now();
    bool free_now = false;
    {
        std::lock_guard<std::mutex> running(dispatch_mutex);
        dispatching = nullptr;
        free_now = free_after_dispatch;
        free_after_dispatch = false;
        if (free_waiters > 0) dispatch_done().notify_all();
    }
    throttle(began, ended);
    if (free_now) {
        destroy_connection(pcon);
        *stale = true;
        return 0;
    }
    return result;
}

}  // namespace

bool defer_free_of_dispatching(TDovConnection* pcon) {
    std::unique_lock<std::mutex> running(dispatch_mutex);
    if (dispatching != pcon) return false;
    if (std::this_thread::get_id() == event_thread_id) {
        free_after_dispatch = true;
        return true;
    }
    ++free_waiters;
    dispatch_done().wait(running, [pcon] { return dispatching != pcon; });
    --free_waiters;
    return false;
}

void event_run_reset() {
    first = 1;
}

void event_run() {
    event_thread_id = std::this_thread::get_id();
    dov_event_t* done = nullptr;
    bool handled = false;
    for (;;) {
        debug("event_run: check for events\n");
        dov_event_t* ev = take_event(done, handled);
        done = nullptr;
        if (ev == nullptr) break;
        bool stale = false;
        if (dispatch(ev, &stale) != 0) {
            decline_event(ev);
        } else {
            done = ev;
            handled = !stale;
        }
    }
    event_thread_id = std::thread::id();
}
