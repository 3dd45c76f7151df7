// The I/O thread: one poll() loop over every connected socket and the wake-up
// pipe, with pings, reading, framing and writing.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "diag.h"
#include "dov_codes.h"
#include "engine.h"
#include "event_queue.h"
#include "functions.h"
#include "packet.h"

namespace {

constexpr size_t INPUT_GROWTH_STEP = 512;
constexpr int WAKE_PERIOD_MS = 1000;

// A socket watched during one pass, with the identity of its connection.
struct watched_t {
    uint32_t slot;
    uint32_t connectId;
    int fd;
};

void set_system_error(TDovConnection* pcon, int err) {
    char text[sizeof pcon->errstr];
    set_errstr(pcon, strerror_r(err, text, sizeof text));
}

void report_lost(TDovConnection* pcon) {
    set_errstr(pcon, "connection closed by peer");
    close_connection(pcon);
    error_event(pcon, DOV_CLOSED_BY_PEER, 0, ZOLM_CS_LOGOUT);
}

time_t ping_period(const TDovConnection* pcon) {
    return pcon->ping_timeout > 0 ? pcon->ping_timeout : DOV_DEFAULT_PING_PERIOD;
}

// Queues a ping when one is due; returns the time of the next ping (0: none).
time_t schedule_ping(TDovConnection* pcon, time_t now) {
    if (pcon->next_ping <= 0) return 0;
    if (pcon->next_ping <= now) {
        // With the output buffer full the server is not reading: a ping adds nothing.
        if (output_has_room(pcon, 0)) put_hdr(pcon, ZOLM_CS_PING, 0);
        pcon->next_ping = now + ping_period(pcon);
        debug("put ping: connection-id=%d, next-ping=%lld\n", static_cast<int>(pcon->connectId),
              static_cast<long long>(pcon->next_ping));
    }
    return pcon->next_ping;
}

// Step one of a pass: pings, and the sockets to watch. Returns the earliest ping time.
time_t collect_sockets(time_t now, std::vector<pollfd>& fds, std::vector<watched_t>& watched) {
    time_t next_time = 0;
    for (uint32_t slot = 0; slot < connection_count; ++slot) {
        TDovConnection* pcon = connections[slot];
        if (pcon == nullptr || !pcon->connected) continue;
        std::lock_guard<std::mutex> lock(pcon->mutex);
        if (pcon->proxy == nullptr || pcon->proxy->remotefd < 0) {
            debug("connection %d is already closed\n", static_cast<int>(pcon->connectId));
            close_connection(pcon);
            error_event(pcon, DOV_NOT_CONNECTED, 0, ZOLM_CS_LOGOUT);
            continue;
        }
        debug("check connection: connection-id=%d, next-ping=%lld, timeout=%lld\n",
              static_cast<int>(pcon->connectId), static_cast<long long>(pcon->next_ping),
              static_cast<long long>(pcon->ping_timeout));
        const time_t ping = schedule_ping(pcon, now);
        if (ping > 0 && (next_time == 0 || ping < next_time)) next_time = ping;
        // Back-pressure: a connection whose callback is far behind stays unread
        // (and unwritten) until the event thread has caught up and wakes this one.
        if (event_backlog_full(pcon)) continue;
        const int fd = pcon->proxy->remotefd;
        fds.push_back({fd, static_cast<short>(POLLIN | (pcon->opos > 0 ? POLLOUT : 0)), 0});
        watched.push_back({slot, pcon->connectId, fd});
    }
    return next_time;
}

void read_input(TDovConnection* pcon, int fd, bool* closed) {
    debug("connection id=%d ready for read\n", static_cast<int>(pcon->connectId));
    const size_t needed = static_cast<size_t>(pcon->ipos) + DOV_READ_CHUNK;
    if (needed > static_cast<size_t>(pcon->isize)) {
        const size_t size =
            (needed + INPUT_GROWTH_STEP - 1) / INPUT_GROWTH_STEP * INPUT_GROWTH_STEP;
        auto* grown = static_cast<unsigned char*>(realloc(pcon->ibuf, size));
        if (grown == nullptr) abort();
        pcon->ibuf = grown;
        pcon->isize = static_cast<int>(size);
    }
    const ssize_t n = recv(fd, pcon->ibuf + pcon->ipos, DOV_READ_CHUNK, 0);
    if (n > 0) {
        debug("connection id=%d readed %d bytes\n", static_cast<int>(pcon->connectId),
              static_cast<int>(n));
        pcon->ipos += static_cast<int>(n);
        check_msg(pcon);
    } else if (n == 0) {
        debug("read 0 bytes, close connection\n");
        report_lost(pcon);
        *closed = true;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        set_system_error(pcon, errno);
        error_event(pcon, DOV_IO_ERROR, 0, ZOLM_CS_LOGOUT);
    }
}

void write_output(TDovConnection* pcon, int fd) {
    debug("connection id=%d try to write %d bytes\n", static_cast<int>(pcon->connectId),
          pcon->opos);
    size_t written = 0;
    const size_t total = static_cast<size_t>(pcon->opos);
    while (written < total) {
        const ssize_t n = send(fd, pcon->obuf + written, total - written, MSG_NOSIGNAL);
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            set_system_error(pcon, errno);
            error_event(pcon, DOV_IO_ERROR, 0, ZOLM_CS_LOGOUT);
            return;
        }
        break;
    }
    debug("written %d bytes\n", static_cast<int>(written));
    if (written == 0) return;
    memmove(pcon->obuf, pcon->obuf + written, total - written);
    pcon->opos = static_cast<int>(total - written);
}

void serve_connection(TDovConnection* pcon, int fd, short revents) {
    if (pcon->proxy == nullptr || pcon->proxy->remotefd < 0) {
        report_lost(pcon);
        return;
    }
    // A socket replaced during the wait is served on the next pass.
    if (pcon->proxy->remotefd != fd) return;
    bool closed = false;
    if (revents & (POLLIN | POLLHUP | POLLERR)) read_input(pcon, fd, &closed);
    if (!closed && pcon->opos > 0 && pcon->proxy != nullptr && pcon->proxy->remotefd >= 0) {
        write_output(pcon, pcon->proxy->remotefd);
    }
}

// Step two of a pass: reads and writes on the sockets poll() found ready. The
// table lock is let go while a connection is served (under its own mutex), so
// that the event thread can dispatch meanwhile.
void serve_sockets(std::unique_lock<std::mutex>& table, const std::vector<pollfd>& fds,
                   const std::vector<watched_t>& watched, size_t first) {
    for (size_t i = 0; i < watched.size(); ++i) {
        const watched_t& w = watched[i];
        TDovConnection* pcon = w.slot < connection_count ? connections[w.slot] : nullptr;
        if (pcon == nullptr || pcon->connectId != w.connectId || !pcon->connected) {
            debug("skip connection: %d\n", static_cast<int>(w.connectId));
            continue;
        }
        std::unique_lock<std::mutex> lock(pcon->mutex);
        table.unlock();
        serve_connection(pcon, w.fd, fds[first + i].revents);
        lock.unlock();
        table.lock();
    }
}

void drain_pipe() {
    char bytes[256];
    while (read(select_pipe[0], bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes)) {
    }
    debug("connection thread wakeup'ed\n");
}

}  // namespace

void close_connection(TDovConnection* pcon) {
    if (pcon->proxy == nullptr) return;
    proxy_close(pcon->proxy);
    proxy_free(pcon->proxy);
    pcon->proxy = nullptr;
}

void apply_ping_period(TDovConnection* pcon, uint32_t period) {
    if (period == 0) return;
    const time_t next = static_cast<time_t>(period);
    if (pcon->next_ping > 0) {
        pcon->next_ping = std::max<time_t>(1, pcon->next_ping + next - ping_period(pcon));
    }
    pcon->ping_timeout = next;
    wakeup_connection();
}

void connection_run() {
    std::vector<pollfd> fds;
    std::vector<watched_t> watched;
    std::unique_lock<std::mutex> table(connection_mutex);
    while (!connection_stop_requested()) {
        fds.clear();
        watched.clear();
        const size_t first = select_pipe[0] >= 0 ? 1 : 0;
        if (first == 1) fds.push_back({select_pipe[0], POLLIN, 0});
        const time_t now = time(nullptr);
        const time_t next_time = collect_sockets(now, fds, watched);
        int wait_ms = next_time == 0 ? -1 : WAKE_PERIOD_MS;
        if (next_time != 0 && next_time < now) {
            debug("skip select(): next_time=%lld cur_time=%lld\n",
                  static_cast<long long>(next_time), static_cast<long long>(now));
            wait_ms = 0;
        }
        // Without a pipe only the one-second wake notices new output or a stop.
        if (first == 0 && wait_ms < 0) wait_ms = WAKE_PERIOD_MS;
        table.unlock();
        const int ready = poll(fds.data(), fds.size(), wait_ms);
        const int poll_error = errno;
        table.lock();
        if (ready < 0) {
            char text[128];
            debug("select error: %s\n", strerror_r(poll_error, text, sizeof text));
            continue;
        }
        if (first == 1 && (fds[0].revents & POLLIN)) drain_pipe();
        serve_sockets(table, fds, watched, first);
    }
    release_event_reserve();
}
