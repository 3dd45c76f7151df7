// Inbound throughput of the connection engine: a sender process streams
// packets over loopback; the engine frames them and hands each one to a
// callback. The baseline is a plain recv() loop over the same bytes in 4096-byte
// reads, measured in the same run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "improto.h"
#include "loopback.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

constexpr uint32_t STREAM_MSG = 0x1050;  // a code without a body layout

void put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

Bytes packet(uint32_t msg, uint32_t seq, const Bytes& body) {
    Bytes out;
    for (uint32_t v : {0xDEADBEEFu, 0x00010012u, seq, msg, static_cast<uint32_t>(body.size())}) {
        put32(out, v);
    }
    out.resize(44, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool sendAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool readPacket(int fd, uint32_t* seq) {
    unsigned char header[44];
    if (recv(fd, header, sizeof header, MSG_WAITALL) != static_cast<ssize_t>(sizeof header)) {
        return false;
    }
    uint32_t dlen;
    memcpy(seq, header + 8, 4);
    memcpy(&dlen, header + 16, 4);
    Bytes body(dlen);
    return dlen == 0 || recv(fd, body.data(), dlen, MSG_WAITALL) == static_cast<ssize_t>(dlen);
}

// The sender: accepts one client, optionally plays the server's side of the
// login, waits for the go byte on `go`, then streams `count` packets.
[[noreturn]] void runSender(int listenFd, int go, bool login, size_t count, size_t bodySize) {
    const int fd = accept(listenFd, nullptr, nullptr);
    uint32_t seq = 0;
    if (login) {
        if (!readPacket(fd, &seq)) _exit(1);
        Bytes period;
        put32(period, 30);
        Bytes ack = packet(0x1002, seq, period);
        if (!sendAll(fd, ack.data(), ack.size()) || !readPacket(fd, &seq)) _exit(1);
        ack = packet(0x1004, seq, {});
        if (!sendAll(fd, ack.data(), ack.size())) _exit(1);
    }
    char byte;
    if (read(go, &byte, 1) != 1) _exit(1);
    // A block of whole packets, sent again and again.
    const Bytes one = packet(STREAM_MSG, 1, Bytes(bodySize, 'x'));
    const size_t perBlock = std::max<size_t>(1, (256 * 1024) / one.size());
    Bytes block;
    for (size_t i = 0; i < perBlock; ++i) block.insert(block.end(), one.begin(), one.end());
    for (size_t sent = 0; sent < count; sent += perBlock) {
        const size_t n = std::min(perBlock, count - sent);
        if (!sendAll(fd, block.data(), n * one.size())) _exit(1);
    }
    close(fd);
    _exit(0);
}

pid_t startSender(int* port, int* go, bool login, size_t count, size_t bodySize) {
    const int listenFd = kivtest::listenOnLoopback(1, port);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[1]);
        runSender(listenFd, pipeFds[0], login, count, bodySize);
    }
    close(pipeFds[0]);
    close(listenFd);
    *go = pipeFds[1];
    return pid;
}

// Seconds for a plain recv() loop to take the whole stream.
double rawSeconds(size_t count, size_t bodySize) {
    int port = 0;
    int go = -1;
    const pid_t pid = startSender(&port, &go, false, count, bodySize);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // The sender waits in accept() for this connection: it would never end.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        fprintf(stderr, "cannot connect to the sender over loopback\n");
        exit(1);
    }
    unsigned char buf[4096];
    const Clock::time_point start = Clock::now();
    [[maybe_unused]] ssize_t wrote = write(go, "g", 1);
    size_t total = 0;
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) total += static_cast<size_t>(n);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(fd);
    close(go);
    waitpid(pid, nullptr, 0);
    if (total != count * (44 + bodySize)) fprintf(stderr, "raw read lost bytes\n");
    return seconds;
}

struct Counter {
    std::mutex mutex;
    std::condition_variable done;
    std::atomic<size_t> seen{0};
    size_t wanted = 0;
};

int countPacket(TDovConnection*, int code, TDovPacket* pkt, void* data) {
    auto* counter = static_cast<Counter*>(data);
    if (code != 0 || pkt->msg != STREAM_MSG) return 0;
    if (++counter->seen == counter->wanted) {
        std::lock_guard<std::mutex> lock(counter->mutex);
        counter->done.notify_all();
    }
    return 0;
}

// Seconds for the engine to deliver every packet of the stream to its callback.
double engineSeconds(size_t count, size_t bodySize) {
    int port = 0;
    int go = -1;
    const pid_t pid = startSender(&port, &go, true, count, bodySize);
    Counter counter;
    counter.wanted = count;
    TDovConnection* pcon = dovInit("127.0.0.1", port, PROXY_TYPE_NONE, nullptr);
    dovSetHandler(pcon, countPacket, &counter);
    if (dovConnect(pcon, "bench", "bench", 1, "", "", "", 0, "bench", "ru", "bench", 10) !=
        DOV_OK) {
        fprintf(stderr, "engine could not sign in\n");
        return 0;
    }
    const Clock::time_point start = Clock::now();
    [[maybe_unused]] ssize_t wrote = write(go, "g", 1);
    {
        std::unique_lock<std::mutex> lock(counter.mutex);
        counter.done.wait_for(lock, std::chrono::minutes(2),
                              [&] { return counter.seen >= counter.wanted; });
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (counter.seen != count) {
        fprintf(stderr, "engine delivered %zu of %zu\n", counter.seen.load(), count);
    }
    dovFree(pcon);
    // The next sender is forked from a process without the engine's threads.
    dovShutdown();
    close(go);
    waitpid(pid, nullptr, 0);
    return seconds;
}

void report(const char* name, double value, const char* unit, double baseline,
            const char* baselineName) {
    printf("BENCH %s %.1f %s ratio=%.3f baseline=%s\n", name, value, unit, value / baseline,
           baselineName);
}

// Best of a few rounds, so that a busy machine disturbs the figures less.
template <typename Measure>
double fastest(Measure measure) {
    double best = measure();
    for (int round = 1; round < 3; ++round) best = std::min(best, measure());
    return best;
}

}  // namespace

int main() {
    constexpr size_t kibPackets = 200000;
    constexpr size_t emptyPackets = 3000000;

    const double rawKib = fastest([] { return rawSeconds(kibPackets, 1024); });
    const double engineKib = fastest([] { return engineSeconds(kibPackets, 1024); });
    const double kibMegabytes = static_cast<double>(kibPackets * (44 + 1024)) / 1e6;
    report("raw_loopback_read_1k", kibMegabytes / rawKib, "MB/s", kibMegabytes / rawKib,
           "raw_loopback_read_1k");
    report("engine_inbound_1k", kibMegabytes / engineKib, "MB/s", kibMegabytes / rawKib,
           "raw_loopback_read_1k");

    const double rawEmpty = fastest([] { return rawSeconds(emptyPackets, 0); });
    const double engineEmpty = fastest([] { return engineSeconds(emptyPackets, 0); });
    const double packets = static_cast<double>(emptyPackets);
    report("raw_loopback_read_empty", packets / rawEmpty, "packets/s", packets / rawEmpty,
           "raw_loopback_read_empty");
    report("engine_inbound_empty", packets / engineEmpty, "packets/s", packets / rawEmpty,
           "raw_loopback_read_empty");
    return 0;
}
