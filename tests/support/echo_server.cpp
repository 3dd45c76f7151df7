/*
 * Accepts loopback connections on one thread and gives each client a thread of its own that sends
 * back what it receives; helpers for the client side read a reply against a deadline. The acceptor
 * fills clients_ and workers_ under mutex_, and the destructor takes them apart after the acceptor
 * has ended. The server threads wait for input in steps of 100 ms, so they notice stopping_ even
 * when nothing arrives.
 */
#include "echo_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "loopback.h"

namespace kivtest {

namespace {

constexpr int POLL_STEP_MS = 100;

bool sendAll(int fd, const char* data, size_t len) {
    while (len > 0) {
        const ssize_t n = send(fd, data, len, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

EchoServer::EchoServer() {
    listenFd_ = listenOnLoopback(64, &port_);
    if (listenFd_ < 0) throw std::runtime_error("echo server: cannot listen on 127.0.0.1");
    acceptor_ = std::thread(&EchoServer::acceptLoop, this);
}

EchoServer::~EchoServer() {
    stopping_ = true;
    // The order matters: once the acceptor has ended, no client or worker can be added. The
    // shutdowns then wake workers blocked on their sockets, and the descriptors are closed after
    // the joins so that no worker uses a number already given to another file.
    acceptor_.join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : clients_) shutdown(fd, SHUT_RDWR);
    }
    for (auto& worker : workers_) worker.join();
    for (int fd : clients_) close(fd);
    close(listenFd_);
}

void EchoServer::acceptLoop() {
    while (!stopping_) {
        pollfd pfd{listenFd_, POLLIN, 0};
        if (poll(&pfd, 1, POLL_STEP_MS) <= 0) continue;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++accepted_;
        std::lock_guard<std::mutex> lock(mutex_);
        clients_.push_back(fd);
        workers_.emplace_back(&EchoServer::echo, this, fd);
    }
}

void EchoServer::echo(int fd) {
    char buf[4096];
    while (!stopping_) {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, POLL_STEP_MS) <= 0) continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0 || !sendAll(fd, buf, static_cast<size_t>(n))) break;
    }
    // Tells the peer that the stream has ended but leaves the descriptor open, since it stays in
    // clients_ for the destructor to close.
    shutdown(fd, SHUT_RDWR);
}

std::string receiveBytes(int fd, size_t count, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string got;
    char buf[4096];
    while (got.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd pfd{fd, POLLIN, 0};
        // left is tested first because a negative time-out would make poll wait forever.
        if (left <= 0 || poll(&pfd, 1, static_cast<int>(left)) <= 0) break;
        // Asks for no more than is missing: with count 5000 and 4096 bytes read, the next call
        // takes at most 904, and later bytes stay in the socket.
        const ssize_t n = recv(fd, buf, std::min(sizeof buf, count - got.size()), 0);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

std::string roundTrip(int fd, const std::string& text, int timeoutMs) {
    if (!sendAll(fd, text.data(), text.size())) return "";
    return receiveBytes(fd, text.size(), timeoutMs);
}

}  // namespace kivtest
