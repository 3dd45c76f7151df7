/*
 * Tries a single TCP connection over IPv4 within a time limit and closes it again, returning an
 * empty string on success and otherwise the reason.
 */
#include "tcp_check.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace probe {

std::string try_tcp_connect(const std::string& host, int port, int timeout_seconds) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (rc != 0) return std::string("cannot resolve ") + host + ": " + gai_strerror(rc);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    std::string why;
    if (fd < 0) {
        why = std::string("socket: ") + std::strerror(errno);
    } else if (connect(fd, found->ai_addr, found->ai_addrlen) != 0 && errno != EINPROGRESS) {
        why = std::strerror(errno);
    } else {
        pollfd p{fd, POLLOUT, 0};
        // poll counts in milliseconds, so 15 seconds become 15000.
        int ready = poll(&p, 1, timeout_seconds * 1000);
        int err = 0;
        socklen_t len = sizeof err;
        if (ready == 0)
            why = "no answer within " + std::to_string(timeout_seconds) + " s";
        else if (ready < 0)
            why = std::strerror(errno);
        else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
            why = std::strerror(err ? err : errno);
    }
    if (fd >= 0) close(fd);
    freeaddrinfo(found);
    return why;
}

}  // namespace probe
