/*
 * Accepts loopback connections on one background thread and handles them one after another: read
 * up to the blank line, send the fixed answer, wait for the client to close. A stalled connection
 * therefore holds up later ones. Waits for incoming data go through a short poll that rechecks the
 * stop flag, which is how the destructor can join the thread.
 */
#include "scripted_http_peer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "loopback.h"

namespace {

constexpr int kPollMs = 50;  // how often the serving thread looks at `stopping_`

// Waits until `fd` is readable or the peer is stopping; false when stopping.
bool waitReadable(int fd, const std::atomic<bool>& stopping) {
    while (!stopping.load()) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, kPollMs) > 0) return true;
    }
    return false;
}

}  // namespace

ScriptedHttpPeer::ScriptedHttpPeer(std::string answer) : answer_(std::move(answer)) {
    listenFd_ = kivtest::listenOnLoopback(8, &port_);
    if (listenFd_ < 0) throw std::runtime_error("cannot listen on 127.0.0.1");
    thread_ = std::thread([this] { serve(); });
}

ScriptedHttpPeer::~ScriptedHttpPeer() {
    // The flag must be set before the join, and the socket closed after it, because the thread
    // still polls that descriptor.
    stopping_ = true;
    thread_.join();
    close(listenFd_);
}

std::string ScriptedHttpPeer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void ScriptedHttpPeer::serve() {
    while (waitReadable(listenFd_, stopping_)) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++connections_;
        answerOne(fd);
        close(fd);
    }
}

void ScriptedHttpPeer::answerOne(int fd) {
    std::string request;
    char chunk[4096];
    // The blank line may arrive split across reads, so the whole text gathered so far is searched.
    while (request.find("\r\n\r\n") == std::string::npos) {
        if (!waitReadable(fd, stopping_)) return;
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        request.append(chunk, static_cast<size_t>(n));
    }
    if (answer_.empty()) {
        // Stall: keep the connection open and silent until the peer stops.
        while (waitReadable(fd, stopping_) && recv(fd, chunk, sizeof chunk, 0) > 0) {
        }
        return;
    }
    size_t sent = 0;
    while (sent < answer_.size()) {
        // send may take only part of the bytes; MSG_NOSIGNAL turns a closed client into an error
        // instead of SIGPIPE.
        ssize_t n = send(fd, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
    // Ends the answer but keeps reading: closing with unread input could reset the connection and
    // lose bytes the client has not read yet.
    shutdown(fd, SHUT_WR);
    while (waitReadable(fd, stopping_) && recv(fd, chunk, sizeof chunk, 0) > 0) {
    }
}
