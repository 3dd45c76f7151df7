// The broker lookup: asks the service's connection broker which messaging
// server to use, once per process.
#include "broker.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core_settings.h"
#include "diag.h"
#include "dov_codes.h"
#include "improto.h"
#include "proxy_io.h"

namespace {

// Buffers of these sizes are declared one byte larger, for the terminator.
constexpr size_t HOST_MAX = 256;
constexpr size_t ANSWER_MAX = 1024;

// Guards the cached host and port. It is held during the whole network exchange, so callers
// arriving meanwhile wait and then find the answer cached.
std::mutex broker_mutex;
// An empty host means that nothing is cached, and the next lookup asks the broker again.
char default_host[HOST_MAX + 1];
int default_port = 0;

bool host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}

// Reads the answer until the broker closes the stream, the buffer is full or
// the exchange's time limit passes. Returns the length, or -1 when waiting failed.
long read_answer(int fd, char* buf, size_t size) {
    using clock = std::chrono::steady_clock;
    // One deadline covers the whole exchange, so a broker that sends a byte at a time cannot
    // prolong it.
    const clock::time_point deadline = clock::now() + std::chrono::seconds(dovProxyTimeout());
    size_t len = 0;
    while (len < size) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        // Less than a millisecond left is rounded down to 0 and ends the wait. A negative value
        // must not reach poll, which would take it as no limit.
        if (left.count() <= 0) break;
        pollfd pfd = {fd, POLLIN, 0};
        const int ready = poll(&pfd, 1, static_cast<int>(left.count()));
        // The loop works out the remaining time again, so interruptions do not extend the limit.
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            char text[128];
            debug("select error: %s\n", strerror_r(errno, text, sizeof text));
            return -1;
        }
        // Running out of time is no error: what has arrived so far is returned, possibly 0 bytes.
        if (ready == 0) break;
        debug("trying to read from socket\n");
        const ssize_t n = recv(fd, buf + len, size - len, 0);
        if (n == 0) {
            debug("nothing read\n");
            break;
        }
        if (n < 0) {
            // The next round waits in poll again, still under the same deadline.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                debug("some errors.. is it critical?\n");
                continue;
            }
            // Bytes received before the error are kept and returned.
            debug("critical socket error\n");
            break;
        }
        len += static_cast<size_t>(n);
    }
    return static_cast<long>(len);
}

// Fills the cache from "host:port"; a host of other characters than letters,
// digits, dots and hyphens, one too long, or a port outside 1..65535 leaves it empty.
void store_answer(const char* answer, size_t len) {
    // Clearing first lets every early return below leave the cache empty.
    default_host[0] = '\0';
    default_port = 0;
    const char* colon = static_cast<const char*>(memchr(answer, ':', len));
    if (colon == nullptr) return;
    const size_t host_len = static_cast<size_t>(colon - answer);
    if (host_len == 0 || host_len > HOST_MAX) return;
    for (size_t i = 0; i < host_len; ++i) {
        if (!host_char(answer[i])) return;
    }
    long port = 0;
    size_t digits = 0;
    // Reading stops at the first character that is not a digit, so "host:443" followed by a line
    // break gives port 443.
    for (const char* p = colon + 1; p < answer + len && *p >= '0' && *p <= '9'; ++p, ++digits) {
        port = port * 10 + (*p - '0');
        // Checked after each digit, so a long run of digits cannot overflow `port`.
        if (port > 65535) return;
    }
    if (digits == 0 || port < 1) return;
    memcpy(default_host, answer, host_len);
    default_host[host_len] = '\0';
    default_port = static_cast<int>(port);
}

// Why asking the broker failed: a dov_code, the reason and the port tried last.
struct broker_failure_t {
    int code = DOV_OK;
    const char* why = "";
    int port = 0;
};

// For a failed connection the reason comes from last_connect_error, so this has to run before
// another connection attempt can change it.
const char* connect_failure_text(int proxy_code) {
    if (proxy_code == PROXY_UNKNOWN_HOST) return "name not found";
    if (proxy_code != PROXY_CANNOT_CONNECT) return dovProxyError(proxy_code);
    switch (last_connect_error) {
        case ECONNREFUSED:
            return "connection refused";
        case ETIMEDOUT:
            return "timed out";
        case ENETUNREACH:
        case EHOSTUNREACH:
            return "no route to the host";
        default:
            return dovProxyError(proxy_code);
    }
}

// The caller must close and free the returned proxy; on failure it is freed here. If only the
// second port answers, `failure` still carries the first port's code and reason, which matter only
// when no host is found in the end.
proxy_t* open_broker(proxy_type_t proxy_type, const char* proxy_url, broker_failure_t* failure) {
    proxy_t* proxy = proxy_init(proxy_type, proxy_url);
    if (proxy == nullptr) {
        *failure = {DOV_CANNOT_CONNECT, dovProxyError(PROXY_UNSUPPORTED_PROTOCOL), 0};
        return nullptr;
    }
    char host[DOV_BROKER_HOST_MAX + 1];
    dovBrokerHost(host, sizeof host);
    // The second port is tried only when the first one fails.
    for (int index = 0; index < 2; ++index) {
        const int port = dovBrokerPort(index);
        const int rc = proxy_connect(proxy, host, port);
        if (rc == PROXY_OK) {
            debug("ok.\n");
            failure->port = port;
            return proxy;
        }
        *failure = {rc == PROXY_UNKNOWN_HOST ? DOV_UNKNOWN_HOST : DOV_CANNOT_CONNECT,
                    connect_failure_text(rc), port};
        // The name is the same for both ports.
        if (rc == PROXY_UNKNOWN_HOST) break;
    }
    debug("fail.\n");
    proxy_free(proxy);
    return nullptr;
}

// Asks the broker unless its answer is cached; the cached host (empty when the
// answer was unusable) or NULL when the broker could not be asked.
const char* ask_broker_nolock(int* port, proxy_type_t proxy_type, const char* proxy_url,
                              broker_failure_t* failure) {
    // A cached answer ignores the proxy arguments and leaves `failure` untouched, so its port
    // stays 0.
    if (default_host[0] != '\0') {
        *port = default_port;
        return default_host;
    }
    proxy_t* proxy = open_broker(proxy_type, proxy_url, failure);
    if (proxy == nullptr) return nullptr;
    char answer[ANSWER_MAX + 1];
    const long len = read_answer(proxy->remotefd, answer, ANSWER_MAX);
    proxy_close(proxy);
    proxy_free(proxy);
    // Only a failed wait (-1) returns NULL. An empty answer goes on to store_answer, which finds
    // no colon, and the result is an empty host.
    if (len <= 0) {
        *failure = {DOV_CANNOT_CONNECT, "no answer", failure->port};
        if (len < 0) return nullptr;
    }
    answer[len] = '\0';
    store_answer(answer, static_cast<size_t>(len));
    debug("default host=%s port=%d\n", default_host, default_port);
    if (default_host[0] == '\0' && len > 0) {
        *failure = {DOV_NO_ADDRESS, "the answer names no server", failure->port};
    }
    *port = default_port;
    // Points into the shared cache, so it must not be freed. Once a host is stored it is not
    // overwritten, because later lookups return before reaching store_answer.
    return default_host;
}

}  // namespace

// The pointer outlives the lock, which works because a stored host no longer changes. The failure
// details are dropped here; dovAskBroker reports them.
const char* get_default_host(int* port, proxy_type_t proxy_type, const char* proxy_url) {
    std::lock_guard<std::mutex> lock(broker_mutex);
    broker_failure_t failure;
    return ask_broker_nolock(port, proxy_type, proxy_url, &failure);
}

int dovAskBroker(proxy_type_t proxy_type, const char* proxy_url, char* host, int host_size,
                 int* port, int* broker_port, char* why, int why_size) {
    // Nothing has been written to the outputs when this check fails.
    if (host == nullptr || host_size <= 0 || port == nullptr) return DOV_WRONG_PARAMETER;
    host[0] = '\0';
    *port = 0;
    if (why != nullptr && why_size > 0) why[0] = '\0';
    std::lock_guard<std::mutex> lock(broker_mutex);
    broker_failure_t failure;
    const char* found = ask_broker_nolock(port, proxy_type, proxy_url, &failure);
    // Set on failure too; 0 means that the cache answered or no connection was tried.
    if (broker_port != nullptr) *broker_port = failure.port;
    if (found == nullptr || *found == '\0') {
        if (failure.code == DOV_OK) failure = {DOV_NO_ADDRESS, "the answer names no server", 0};
        if (why != nullptr && why_size > 0)
            (void)snprintf(why, size_t(why_size), "%s", failure.why);  // cut to fit
        return failure.code;
    }
    // The terminator needs room as well: a host of 10 characters takes a host_size of 11. On this
    // return `host` is empty but `port` is already set, and the answer stays cached for a retry
    // with a larger buffer.
    if (strlen(found) >= size_t(host_size)) return DOV_WRONG_PARAMETER;
    memcpy(host, found, strlen(found) + 1);
    return DOV_OK;
}
