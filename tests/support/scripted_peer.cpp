/*
 * Plays one end of a TCP connection under the test's control. The constructor opens the listening
 * socket, accept() takes a client, and the read and send methods then work on that one current
 * client until it is closed, reset or replaced by the next. Reads wait in waitReadable against a
 * fixed deadline, so data that trickles in cannot stretch a time-out. The free functions build
 * little-endian packets with the same 44-byte header that readPacket takes apart.
 */
#include "scripted_peer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "loopback.h"

namespace kivtest {

namespace {

using Clock = std::chrono::steady_clock;

// The lowest byte comes first: ef be ad de gives 0xDEADBEEF.
uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Waits until fd is readable; false on timeout.
bool waitReadable(int fd, Clock::time_point deadline) {
    for (;;) {
        // The time left is worked out anew on each round, so a poll cut short by a signal
        // continues with the remainder and not with the full time-out.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0) return false;
        pollfd pfd = {fd, POLLIN, 0};
        const int ready = poll(&pfd, 1, static_cast<int>(left));
        // poll also reports a closed or failed connection this way; the caller learns which it was
        // from the result of recv.
        if (ready > 0) return true;
        if (ready == 0) return false;
    }
}

}  // namespace

Bytes le32Bytes(uint32_t value) {
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

// The length counts bytes: "ru" becomes 02 00 00 00 72 75.
Bytes lpsBytes(const std::string& text) {
    return le32Bytes(static_cast<uint32_t>(text.size())) + Bytes(text.begin(), text.end());
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes framePacket(uint32_t msg, uint32_t seq, const Bytes& body, uint32_t magic) {
    // Five u32 fields make 20 bytes and the 24 zeros fill the header up to 44; readPacket relies
    // on the same offsets.
    Bytes packet = le32Bytes(magic) + le32Bytes(0x00010012) + le32Bytes(seq) + le32Bytes(msg) +
                   le32Bytes(static_cast<uint32_t>(body.size())) + Bytes(24, 0);
    return packet + body;
}

ScriptedPeer::ScriptedPeer() {
    listenFd_ = listenOnLoopback(16, &port_);
}

ScriptedPeer::~ScriptedPeer() {
    closeClient();
    stopListening();
}

void ScriptedPeer::stopListening() {
    if (listenFd_ >= 0) close(listenFd_);
    // The -1 makes a second call harmless and lets accept() return false at once.
    listenFd_ = -1;
}

bool ScriptedPeer::accept(int timeoutMs) {
    if (listenFd_ < 0 ||
        !waitReadable(listenFd_, Clock::now() + std::chrono::milliseconds(timeoutMs))) {
        return false;
    }
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return false;
    // The previous client is closed only once a new one has been accepted, so a time-out leaves
    // the current connection as it was.
    closeClient();
    clientFd_ = fd;
    ++accepted_;
    return true;
}

void ScriptedPeer::closeClient() {
    if (clientFd_ >= 0) close(clientFd_);
    clientFd_ = -1;
}

void ScriptedPeer::resetClient() {
    // Lingering switched on with a time of zero makes close() send a reset instead of an orderly
    // end of stream.
    const linger abort = {1, 0};
    setsockopt(clientFd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    closeClient();
}

bool ScriptedPeer::send(const Bytes& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the test process. A send may also take only part of the bytes, hence
        // the loop.
        const ssize_t n = ::send(clientFd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool ScriptedPeer::readExactly(unsigned char* out, size_t size, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t got = 0;
    // A size of zero succeeds without touching the socket, which is how a packet with an empty
    // body is read.
    while (got < size) {
        if (!waitReadable(clientFd_, deadline)) return false;
        const ssize_t n = recv(clientFd_, out + got, size - got, 0);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool ScriptedPeer::readPacket(PeerPacket* packet, int timeoutMs) {
    unsigned char header[44];
    if (!readExactly(header, sizeof header, timeoutMs)) return false;
    packet->magic = le32(header);
    packet->proto = le32(header + 4);
    packet->seq = le32(header + 8);
    packet->msg = le32(header + 12);
    packet->body.assign(le32(header + 16), 0);
    return readExactly(packet->body.data(), packet->body.size(), timeoutMs);
}

bool ScriptedPeer::readBytes(size_t size, Bytes* out, int timeoutMs) {
    out->assign(size, 0);
    return readExactly(out->data(), size, timeoutMs);
}

bool ScriptedPeer::readUntil(const std::string& terminator, std::string* out, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    out->clear();
    // One byte is read at a time so that nothing beyond the terminator is taken from the socket.
    // On failure, out keeps what did arrive.
    while (out->size() < terminator.size() ||
           out->compare(out->size() - terminator.size(), terminator.size(), terminator) != 0) {
        char c = 0;
        if (!waitReadable(clientFd_, deadline) || recv(clientFd_, &c, 1, 0) != 1) return false;
        out->push_back(c);
    }
    return true;
}

bool ScriptedPeer::waitClientClosed(int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned char scratch[4096];
    while (waitReadable(clientFd_, deadline)) {
        const ssize_t n = recv(clientFd_, scratch, sizeof scratch, 0);
        // A reset counts as closed just as the end of the stream does.
        if (n <= 0) return true;
    }
    return false;
}

}  // namespace kivtest
