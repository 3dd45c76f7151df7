#include "proxy_peer.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "core_settings.h"

namespace fuzz {

namespace {

// Replies larger than this would not fit the socket buffer before the
// client reads; no reply the client reads is anywhere near it.
constexpr size_t MAX_REPLY = 32 * 1024;

void send_all(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (n <= 0) abort();
        done += size_t(n);
    }
}

}  // namespace

int run_against_reply(proxy_type_t type, const uint8_t* data, size_t size, relay_fn relay) {
    if (size < 1) return 0;
    dovSetProxyTimeout(2);  // the peer never waits, so no exchange comes near this
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) abort();
    send_all(fds[1], data + 1, std::min(size - 1, MAX_REPLY));
    shutdown(fds[1], SHUT_WR);

    const bool credentials = (data[0] & 1) != 0;
    proxy_t* proxy =
        proxy_init(type, credentials ? "user:secret@127.0.0.1:3128" : "127.0.0.1:3128");
    if (proxy == nullptr) abort();
    if (credentials) proxy->auth_type = PROXY_AUTH_BASIC;
    proxy->remotefd = fds[0];
    in_addr addr{};
    if ((data[0] & 2) == 0) addr.s_addr = htonl(INADDR_LOOPBACK);
    const int result = relay(proxy, addr);
    proxy_close(proxy);
    proxy_free(proxy);
    close(fds[1]);
    return result;
}

}  // namespace fuzz
