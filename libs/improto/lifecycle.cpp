// Start and stop of the engine: the wake-up pipe and the two threads.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "diag.h"
#include "dov_codes.h"
#include "engine.h"
#include "event_queue.h"
#include "improto.h"

int select_pipe[2] = {-1, -1};

namespace {

std::mutex lifecycle_mutex;
std::atomic<bool> running{false};
std::atomic<bool> stop_requested{false};

// The two threads. Like everything else they touch, they are never destroyed: a
// process that leaves main without dovShutdown ends while they still run (or
// wait), and must neither block in nor race with their destructors.
struct engine_threads {
    std::thread event;
    std::thread connection;
};

engine_threads& threads() {
    static auto* const held = new engine_threads;
    return *held;
}

void open_pipe() {
    if (pipe(select_pipe) != 0) {
        select_pipe[0] = select_pipe[1] = -1;
        return;
    }
    for (int fd : select_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

void close_pipe() {
    for (int& fd : select_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

}  // namespace

void connection_init() {
    std::lock_guard<std::mutex> lock(lifecycle_mutex);
    if (running) return;
    debug("----------------connection_init--------------------\n");
    open_pipe();
    threads().event = std::thread(event_run);
    threads().connection = std::thread(connection_run);
    running = true;
}

bool connection_stop_requested() {
    return stop_requested.load(std::memory_order_relaxed);
}

void wakeup_connection() {
    if (select_pipe[1] < 0) return;
    const char zero = 0;
    // A full pipe already holds a wake-up; nothing is lost when this write fails.
    [[maybe_unused]] ssize_t written = write(select_pipe[1], &zero, 1);
}

int dovShutdown() {
    std::lock_guard<std::mutex> lock(lifecycle_mutex);
    if (!running) return DOV_OK;
    const std::thread::id self = std::this_thread::get_id();
    engine_threads& engine = threads();
    if (self == engine.event.get_id() || self == engine.connection.get_id()) {
        return DOV_WRONG_PARAMETER;
    }
    stop_requested = true;
    wakeup_connection();
    event_queue_stop();
    engine.event.join();
    engine.connection.join();
    close_pipe();
    event_queue_restart();
    event_run_reset();
    stop_requested = false;
    running = false;
    std::lock_guard<std::mutex> table(connection_mutex);
    release_table_if_unused_nolock();
    return DOV_OK;
}

bool engine_running() {
    return running;
}
