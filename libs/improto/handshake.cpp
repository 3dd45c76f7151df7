// Session establishment: dovConnect (tunnel, hello, login), its two handshake
// callbacks and dovDisconnect.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "diag.h"
#include "engine.h"
#include "event_queue.h"
#include "functions.h"
#include "improto.h"
#include "request_queue.h"

namespace {

int hello_callback(TDovConnection* pcon, int code, TDovPacket* pkt, void* data);
int login_callback(TDovConnection* pcon, int code, TDovPacket* pkt, void* data);

// Stores the verdict of the handshake phase run by `phase` and wakes dovConnect.
// False when that phase is over (a late event): the event stays for whoever
// handles the connection now.
bool store_verdict(TDovConnection* pcon, dov_callback_t phase, int verdict) {
    // The callback is compared under the mutex that dovConnect holds while it switches phases, so
    // an error cannot be credited to the wrong phase.
    std::lock_guard<std::mutex> lock(pcon->mutex);
    if (pcon->callback != phase) return false;
    // The first error decides (a lost connection is followed by "not connected").
    if (pcon->verdict == DOV_VERDICT_PENDING) pcon->verdict = verdict;
    pcon->cond.notify_all();
    return true;
}

// Accepts the hello answer or an error and declines everything else. Returning 1 leaves the event
// in the queue, so packets that arrive early are kept for the login phase or the application.
int hello_callback(TDovConnection* pcon, int code, TDovPacket* pkt, void*) {
    if (code < 0) {
        debug("hello error\n");
        return store_verdict(pcon, hello_callback, code) ? 0 : 1;
    }
    if (pkt->msg != ZOLM_CS_HELLO_ACK) {
        debug("skip event msg=%x\n", pkt->msg);
        return 1;
    }
    std::lock_guard<std::mutex> lock(pcon->mutex);
    // The event thread picked this callback before the mutex was taken; dovConnect may have timed
    // out and replaced it since, and then the answer no longer counts.
    if (pcon->callback != hello_callback) return 1;
    const uint32_t period = pkt->u.connection_params.ping_period;
    // A period of 0 from the server selects the default; login_callback adds the result to the
    // current time to schedule the first ping.
    pcon->ping_timeout = period != 0 ? static_cast<time_t>(period) : DOV_DEFAULT_PING_PERIOD;
    debug("get hello ack: ping-timeout=%lld\n", static_cast<long long>(pcon->ping_timeout));
    pcon->hello_answered = true;
    pcon->hello_at = std::chrono::steady_clock::now();
    pcon->verdict = 0;
    pcon->cond.notify_all();
    return 0;
}

// Ends the login phase on an acknowledgement, a rejection or an error. Other messages are
// declined, so they wait for the application's callback.
int login_callback(TDovConnection* pcon, int code, TDovPacket* pkt, void*) {
    if (code < 0) {
        debug("login error\n");
        return store_verdict(pcon, login_callback, code) ? 0 : 1;
    }
    if (pkt->msg != ZOLM_CS_LOGIN_ACK && pkt->msg != ZOLM_CS_LOGIN_REJ) {
        debug("skip event msg=%x\n", pkt->msg);
        return 1;
    }
    std::lock_guard<std::mutex> lock(pcon->mutex);
    if (pcon->callback != login_callback) return 1;
    if (pkt->msg == ZOLM_CS_LOGIN_ACK) {
        pcon->next_ping = time(nullptr) + pcon->ping_timeout;
        debug("get login ack: next_ping=%lld\n", static_cast<long long>(pcon->next_ping));
        pcon->verdict = 0;
        // The application takes over in this same step: the events held back so
        // far, offered again once this one is handled, reach it in their order.
        install_callback(pcon, pcon->app_callback, pcon->app_callback_data);
        // The I/O thread may be waiting without a time limit: let it see the schedule.
        wakeup_connection();
    } else {
        debug("get login rej\n");
        const char* reason = pkt->u.login_rej.reason;
        set_errstr(pcon, reason != nullptr ? reason : "");
        // A rejection is a handled event, hence the return of 0 below, but the application's
        // callback is not installed here: dovConnect puts it back in the step that closes the
        // session.
        pcon->verdict = DOV_LOGIN_REJECT;
    }
    pcon->cond.notify_all();
    return 0;
}

// Sends what `write` queues with `phase` installed and waits for its verdict.
template <typename Write>
int run_phase(TDovConnection* pcon, std::unique_lock<std::mutex>& lock, dov_callback_t phase,
              int timeout, const char* timeout_text, Write write) {
    // The caller's lock is held from here until wait_event releases it, so however fast the answer
    // comes, the callback cannot store a verdict before the waiting starts. Resetting the verdict
    // afterwards would lose an answer.
    install_callback(pcon, phase, nullptr);
    pcon->verdict = DOV_VERDICT_PENDING;
    write();
    wakeup_connection();
    if (wait_event(pcon, lock, timeout) == ETIMEDOUT) {
        set_errstr(pcon, timeout_text);
        return DOV_CANNOT_CONNECT;
    }
    // The mutex is held again once the wait ends, so the verdict is read without a race: 0 for
    // success, otherwise the error the callback stored.
    return pcon->verdict;
}

void put_login(TDovConnection* pcon, const char* user, const char* password, unsigned int status,
               const char* spec_status_uri, const Utf16Text& title, unsigned int com_support,
               const char* user_agent, const char* lang, const char* desc) {
    // The 40 covers ten four-byte values: eight length prefixes, including that of the empty
    // buffer, plus status and com_support. A 3-byte user, a 2-byte password, a 2-byte title and
    // otherwise empty texts give 47. A field added below must be counted here too.
    const unsigned long dlen = 40 + strlen(user) + strlen(password) + strlen(spec_status_uri) +
                               static_cast<unsigned long>(title.len) + strlen(user_agent) +
                               strlen(lang) + strlen(desc);
    put_hdr(pcon, ZOLM_CS_LOGIN, dlen);
    put_str(pcon, user);
    put_str(pcon, password);
    put_int(pcon, status);
    put_str(pcon, spec_status_uri);
    put_buf(pcon, title.data, static_cast<unsigned int>(title.len));
    put_buf(pcon, "", 0);
    put_int(pcon, com_support);
    put_str(pcon, user_agent);
    put_str(pcon, lang);
    put_str(pcon, desc);
}

int open_tunnel(TDovConnection* pcon) {
    // The proxy object is created once and kept in pcon, so a later attempt after a failed connect
    // uses it again.
    if (pcon->proxy == nullptr) {
        pcon->proxy = proxy_init(pcon->proxy_type, pcon->proxy_url);
        if (pcon->proxy == nullptr) {
            debug("unable to init proxy\n");
            return DOV_CANNOT_CONNECT;
        }
    }
    if (proxy_connect(pcon->proxy, pcon->host, pcon->port) != PROXY_OK) {
        debug("unable to connect to proxy\n");
        return DOV_CANNOT_CONNECT;
    }
    const int fd = pcon->proxy->remotefd;
    // The existing flags are read first so that they survive. The socket must not block, or one
    // slow connection would hold up the I/O thread for the others.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Requests are small packets written whole: sent at once, not held back for
    // the server's delayed acknowledgement of the one before.
    const int on = 1;
    // A failure here costs only speed, so the connection goes ahead.
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
        debug("cannot disable the send delay\n");
    }
    return DOV_OK;
}

}  // namespace

// Blocks until a verdict is stored, releasing `lock` meanwhile so that the callbacks can store it.
// A timeout of 0 or less waits without limit. Testing the verdict itself covers spurious wake-ups
// and a verdict that is already there.
int wait_event(TDovConnection* pcon, std::unique_lock<std::mutex>& lock, int timeout) {
    debug("start waiting event for %d seconds\n", timeout);
    const auto pending = [pcon] { return pcon->verdict != DOV_VERDICT_PENDING; };
    int result = 0;
    if (timeout <= 0) {
        pcon->cond.wait(lock, pending);
    } else {
        // One fixed deadline on the steady clock: wake-ups without a verdict do not extend it, and
        // changes to the system time do not shift it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
        if (!pcon->cond.wait_until(lock, deadline, pending)) result = ETIMEDOUT;
    }
    debug("stop waiting event. result: %d\n", result);
    return result;
}

// Opens the tunnel, marks the session connected, then runs hello and login in turn, blocking the
// caller. The timeout applies to each of the two phases, so 10 can mean up to 20 seconds plus the
// time the tunnel takes. It must not be called from a callback, because the event thread has to
// deliver the answers it waits for.
int dovConnect(TDovConnection* pcon, const char* user, const char* password, unsigned int status,
               const char* spec_status_uri, const char* status_title, const char*,
               unsigned int com_support, const char* user_agent, const char* lang, const char* desc,
               int timeout) {
    {
        std::lock_guard<std::mutex> table(connection_mutex);
        if (!connection_valid_nolock(pcon)) return DOV_INVALID_CONNECTION;
        if (pcon->connected) return DOV_ALREADY_CONNECTED;
    }
    if (user == nullptr || password == nullptr || spec_status_uri == nullptr ||
        user_agent == nullptr || lang == nullptr || desc == nullptr) {
        return DOV_WRONG_PARAMETER;
    }
    {
        std::lock_guard<std::mutex> lock(pcon->mutex);
        pcon->tunnel_open = pcon->hello_answered = false;
        pcon->connect_started = std::chrono::steady_clock::now();
    }
    // Nothing has been marked connected and no callback replaced yet, so a failure can return
    // without undoing anything.
    if (const int rc = open_tunnel(pcon)) return rc;
    // The threads may have been stopped by dovShutdown since the object was made.
    connection_init();
    {
        // Where both are needed, connection_mutex is taken before pcon->mutex, here as in
        // dovDisconnect; the opposite order could deadlock.
        std::lock_guard<std::mutex> table(connection_mutex);
        std::lock_guard<std::mutex> lock(pcon->mutex);
        pcon->connected = 1;
        pcon->tunnel_open = true;
        // The event thread remembers what it last found for a connection, and for an unconnected
        // one that is no callback; it has to look again now.
        dispatch_state_changed();
        // Leftover bytes of an earlier session would otherwise be parsed as the start of this one,
        // or be sent ahead of the hello.
        pcon->ipos = 0;
        pcon->opos = 0;
    }
    std::unique_lock<std::mutex> lock(pcon->mutex);
    // Saved before run_phase replaces the callback; login_callback and the final step below both
    // restore it from here.
    pcon->app_callback = pcon->callback;
    pcon->app_callback_data = pcon->callback_data;
    int verdict = run_phase(pcon, lock, hello_callback, timeout, "server do not respond",
                            [pcon] { put_hdr(pcon, ZOLM_CS_HELLO, 0); });
    if (verdict == 0) {
        const Utf16Text title(status_title);
        verdict = run_phase(pcon, lock, login_callback, timeout, "login timeout", [&] {
            put_login(pcon, user, password, status, spec_status_uri, title, com_support, user_agent,
                      lang, desc);
        });
    }
    // Released because connection_mutex has to be taken first in the next step.
    lock.unlock();
    {
        // A failed session closes in the same step as the application's callback
        // comes back, so that no event held back during the handshake reaches it.
        std::lock_guard<std::mutex> table(connection_mutex);
        std::lock_guard<std::mutex> guard(pcon->mutex);
        if (verdict != 0) {
            close_connection(pcon);
            pcon->connected = 0;
            dispatch_state_changed();
        }
        install_callback(pcon, pcon->app_callback, pcon->app_callback_data);
    }
    if (verdict != 0) {
        debug("not connected\n");
        wakeup_connection();
        // Events the handshake declined are still queued and would otherwise be left over for the
        // next attempt.
        drop_connection_events(pcon);
    } else {
        debug("reenable pending events\n");
        reenable_connection_events(pcon);
    }
    return verdict;
}

// Ends the session but keeps the object, which can be connected again. It does not wait for a
// running callback, so a callback may call it; a second call returns DOV_NOT_CONNECTED.
int dovDisconnect(TDovConnection* pcon) {
    debug("dovDisconnect:\n");
    if (pcon == nullptr) {
        debug("  return DOV_INVALID_CONNECTION [1]\n");
        return DOV_INVALID_CONNECTION;
    }
    {
        std::lock_guard<std::mutex> table(connection_mutex);
        if (!connection_valid_nolock(pcon)) {
            debug("  return DOV_INVALID_CONNECTION [2]\n");
            return DOV_INVALID_CONNECTION;
        }
        debug("  num = %d\n", static_cast<int>(pcon->connectNo));
        debug("  is connected?\n");
        if (!pcon->connected) {
            debug("  return DOV_NOT_CONNECTED\n");
            return DOV_NOT_CONNECTED;
        }
        // Cleared before the events are dropped, so that an event looked up from now on finds no
        // callback to run.
        pcon->connected = 0;
        dispatch_state_changed();
        debug("  pcon->connected = 0\n");
        std::lock_guard<std::mutex> lock(pcon->mutex);
        debug("  close proxy\n");
        close_connection(pcon);
    }
    wakeup_connection();
    debug("  drop_connection_events\n");
    // Runs after both locks are released. An event already claimed by the event thread is marked
    // as dropped, and event_run skips it if its dispatch has not begun.
    drop_connection_events(pcon);
    debug("  return DOV_OK\n");
    return DOV_OK;
}
