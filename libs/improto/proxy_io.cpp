/*
 * Gives the tunnels their socket primitives: name lookup, a connect with a time limit, and sends
 * and receives that stop at a deadline. Sockets are handed out in blocking mode, yet sendAll and
 * recvSome pass MSG_DONTWAIT and do their waiting in waitReady, so a stalled peer cannot hold the
 * thread past the deadline. The helpers in the unnamed namespace report errno values, which the
 * outer functions turn into proxy codes. A deadline is an absolute monotonic time, so one value
 * can be passed through several calls and bounds them together.
 */
#include "proxy_io.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core_settings.h"
#include "diag.h"

namespace {

constexpr int RESOLVE_ATTEMPTS = 4;

// Monotonic time does not jump when the wall clock is set, so deadlines stay valid. 12 s and
// 345678901 ns give 12345.
int64_t nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The seconds are widened before the multiplication, so a large limit cannot overflow int.
proxy_deadline_t deadlineAfter(int seconds) {
    return proxy_deadline_t{nowMs() + static_cast<int64_t>(seconds) * 1000};
}

// Waits until fd is ready for `events`; 0, or an errno value (ETIMEDOUT at the deadline).
int waitReady(int fd, short events, proxy_deadline_t deadline) {
    for (;;) {
        // Recomputed on every pass, so a wait cut short by a signal does not start the full time
        // again.
        const int64_t left = deadline.at_ms - nowMs();
        if (left <= 0) return ETIMEDOUT;
        pollfd pfd{fd, events, 0};
        // The cap keeps the 64-bit remainder within poll's int timeout. A wait longer than 1000000
        // ms simply goes round the loop again.
        const int rc = poll(&pfd, 1, static_cast<int>(left > 1000000 ? 1000000 : left));
        // An error or hang-up on the socket also counts as ready; the caller's next send, recv or
        // SO_ERROR query then reports it.
        if (rc > 0) return 0;
        if (rc < 0 && errno != EINTR) return errno;
    }
}

// Sends all bytes; 0 or an errno value.
int sendAll(int fd, const void* data, size_t len, proxy_deadline_t deadline) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (len > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a SIGPIPE that
        // could end the process. A short count is normal here, so the pointer and the remaining
        // length advance together.
        const ssize_t n = send(fd, p, len, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            p += n;
            len -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
        if (const int rc = waitReady(fd, POLLOUT, deadline)) return rc;
    }
    return 0;
}

// Receives up to len bytes once data is there; the count, 0 at the end of the
// stream, or -1 with errno set.
ssize_t recvSome(int fd, void* buf, size_t len, proxy_deadline_t deadline) {
    for (;;) {
        const ssize_t n = recv(fd, buf, len, MSG_DONTWAIT);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        if (const int rc = waitReady(fd, POLLIN, deadline)) {
            // Puts waitReady's result into errno, so callers find a time-out in the same place as
            // a recv failure.
            errno = rc;
            return -1;
        }
    }
}

// Changes just O_NONBLOCK and keeps the other status flags. Returns -1 with errno set on failure.
int setBlocking(int fd, bool blocking) {
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return -1;
    return fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

// Connects a non-blocking socket within the connect time limit; 0 or an errno value.
int connectWithin(int fd, const sockaddr_in& addr) {
    if (setBlocking(fd, false) < 0) return errno;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) < 0) {
        // EINPROGRESS means the handshake goes on in the background; any other error is final.
        if (errno != EINPROGRESS) return errno;
        if (const int rc = waitReady(fd, POLLOUT, deadlineAfter(dovConnectTimeout()))) return rc;
        // Writability tells that the attempt has ended, not that it succeeded. SO_ERROR holds the
        // outcome, for example ECONNREFUSED.
        int soError = 0;
        socklen_t soLen = sizeof soError;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &soLen) < 0) return errno;
        if (soError != 0) return soError;
    }
    // Blocking mode is restored on success alone; after a failure connect_direct closes the
    // socket.
    return setBlocking(fd, true) < 0 ? errno : 0;
}

}  // namespace

proxy_deadline_t proxy_exchange_deadline() {
    return deadlineAfter(dovProxyTimeout());
}

bool valid_port(long port) {
    return port >= 1 && port <= 65535;
}

// Fills *addr with the first IPv4 answer and the port in network order, and leaves it untouched on
// failure. A host with nothing but IPv6 addresses is reported as unknown. The port is narrowed to
// 16 bits, so its range must be checked beforehand, as connect_direct does.
int resolve_host(const char* host, int port, sockaddr_in* addr) {
    debug("resolve_host(%s)\n", host ? host : "");
    if (host == nullptr || *host == '\0') return PROXY_UNKNOWN_HOST;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answers = nullptr;
    // Starting from EAI_AGAIN lets the loop run the first time. After that only a temporary
    // resolver failure leads to another try, up to RESOLVE_ATTEMPTS in all.
    int rc = EAI_AGAIN;
    for (int attempt = 0; attempt < RESOLVE_ATTEMPTS && rc == EAI_AGAIN; ++attempt) {
        rc = getaddrinfo(host, nullptr, &hints, &answers);
    }
    if (rc != 0) return PROXY_UNKNOWN_HOST;
    int result = PROXY_UNKNOWN_HOST;
    for (const addrinfo* ai = answers; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET) continue;
        memcpy(addr, ai->ai_addr, sizeof *addr);
        addr->sin_port = htons(static_cast<uint16_t>(port));
        result = PROXY_OK;
        debug("address resolved\n");
        break;
    }
    freeaddrinfo(answers);
    return result;
}

thread_local int last_connect_error = 0;

// Writes *fd on success only, and the caller then owns the socket. The error is reset first, so a
// bad port or an unknown name does not leave the value of an earlier attempt behind.
int connect_direct(const char* host, int port, int* fd) {
    last_connect_error = 0;
    debug("direct connect to %s:%d\n", host ? host : "", port);
    if (!valid_port(port)) return PROXY_CANNOT_CONNECT;
    sockaddr_in addr{};
    if (const int rc = resolve_host(host, port, &addr)) return rc;
    // SOCK_CLOEXEC keeps the connection from leaking into programs the process starts.
    const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) return PROXY_CANNOT_OPEN_SOCKET;
    const int rc = connectWithin(sock, addr);
    last_connect_error = rc;
    if (rc != 0) {
        debug("connect() failed: %s\n", strerror(rc));
        close(sock);
        return PROXY_CANNOT_CONNECT;
    }
    *fd = sock;
    return PROXY_OK;
}

int atomic_out(proxy_t* proxy, const unsigned char* buf, size_t len, proxy_deadline_t deadline) {
    debug("atomic_out()\t[%d bytes]\n", static_cast<int>(len));
    if (const int rc = sendAll(proxy->remotefd, buf, len, deadline)) {
        error("atomic_out() failed to send(), %s\n", strerror(rc));
        return PROXY_IO_ERROR;
    }
    return PROXY_OK;
}

int atomic_in(proxy_t* proxy, unsigned char* buf, size_t len, proxy_deadline_t deadline) {
    debug("atomic_in()\t[%d bytes]\n", static_cast<int>(len));
    // TCP may deliver a reply in pieces, so the loop goes on until len bytes have arrived. An end
    // of stream before that is an error, even if part of the data came in.
    while (len > 0) {
        const ssize_t n = recvSome(proxy->remotefd, buf, len, deadline);
        if (n < 0) {
            error("atomic_in() failed to recv(), %s\n", strerror(errno));
            return PROXY_IO_ERROR;
        }
        if (n == 0) {
            error("Connection closed by peer.\n");
            return PROXY_CLOSED_BY_PEER;
        }
        buf += n;
        len -= static_cast<size_t>(n);
    }
    return PROXY_OK;
}

int sendf(int fd, proxy_deadline_t deadline, char* buf, size_t size, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int len = vsnprintf(buf, size, fmt, args);
    va_end(args);
    int result = PROXY_IO_ERROR;
    // vsnprintf returns the length the full text would have, without the terminator. With a size
    // of 16, a 16-character text returns 16 and is refused, because its last character was cut
    // off.
    if (len >= 0 && static_cast<size_t>(len) < size &&
        sendAll(fd, buf, static_cast<size_t>(len), deadline) == 0) {
        result = PROXY_OK;
    }
    // Runs on failure as well, since the text may have been formatted without being sent.
    explicit_bzero(buf, size);
    return result;
}

// Takes one byte per recv so that nothing after the newline is consumed; those bytes belong to
// whatever reads the socket next. The size must be at least 1, because a terminator is written in
// every case. A line longer than the buffer is returned in parts, without a newline at the end of
// the first.
int line_input(int fd, char* buf, size_t size, proxy_deadline_t deadline) {
    size_t len = 0;
    while (len + 1 < size) {
        char c = 0;
        const ssize_t n = recvSome(fd, &c, 1, deadline);
        if (n < 0) {
            error("recv() error\n");
            buf[len] = '\0';
            return -1;
        }
        if (n == 0) break;
        buf[len++] = c;
        if (c == '\n') break;
    }
    buf[len] = '\0';
    return static_cast<int>(len);
}

// Compares without regard to case and over the length of the prefix, so text after the prefix does
// not matter.
int expect(const char* str, const char* prefix) {
    return strncasecmp(str, prefix, strlen(prefix)) == 0 ? 1 : 0;
}

char* downcase(char* str) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which plain char can yield for bytes above 127.
    for (char* p = str; *p; ++p) *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
    return str;
}

// Ends the first token in place and returns the start of the rest. With ":" as the delimiter,
// "ab::cd" becomes "ab" and the result points to "cd". A leading delimiter gives nullptr; without
// any delimiter the result points to the terminator, an empty rest.
char* cut_token(char* str, const char* delim) {
    const size_t tokenLen = strcspn(str, delim);
    if (tokenLen == 0 && *str != '\0') return nullptr;
    char* rest = str + tokenLen;
    while (*rest != '\0' && strchr(delim, *rest) != nullptr) *rest++ = '\0';
    return rest;
}
