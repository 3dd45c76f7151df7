// Inbound throughput of the connection engine: a sender process streams
// packets over loopback; the engine frames and decodes them and hands each one
// to a callback. Two streams:
// - 1 KiB text messages (UTF-16 text and a packed rich-text part, no receipt
//   asked for), decoded and delivered: what users receive;
// - packets with an empty body of a code without a layout: framing and
//   dispatch only, nothing decoded.
// The baseline of each is a plain recv() loop over the same bytes, in reads
// as large as the engine's. Every run lasts about a second; each figure is the median of five
// runs, and raw and engine runs alternate in the same process.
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
#include <string>
#include <vector>

#include "bench_figures.h"
#include "engine.h"
#include "improto.h"
#include "loopback.h"
#include "message_body.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

constexpr uint32_t EMPTY_MSG = 0x1050;  // a code without a body layout
constexpr int RUNS = 5;
constexpr double RUN_SECONDS = 1.0;

// One kind of stream: the packet sent again and again.
struct Stream {
    uint32_t msg;
    Bytes body;
};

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
[[noreturn]] void runSender(int listenFd, int go, bool login, size_t count, const Stream& stream) {
    const int fd = accept(listenFd, nullptr, nullptr);
    if (fd < 0) _exit(1);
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
    const Bytes one = packet(stream.msg, 1, stream.body);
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

// The sender process, the write end of its go pipe and the port it listens on.
struct Sender {
    pid_t pid = -1;
    int go = -1;
    int port = 0;

    Sender(bool login, size_t count, const Stream& stream) {
        const int listenFd = kivtest::listenOnLoopback(1, &port);
        if (listenFd < 0) throw bench::Failure("cannot listen on loopback");
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            close(listenFd);
            throw bench::Failure("cannot make the sender's pipe");
        }
        pid = fork();
        if (pid == 0) {
            close(pipeFds[1]);
            runSender(listenFd, pipeFds[0], login, count, stream);
        }
        close(pipeFds[0]);
        close(listenFd);
        go = pipeFds[1];
        if (pid < 0) {
            close(go);
            throw bench::Failure("cannot start the sender");
        }
    }
    void start() const { [[maybe_unused]] ssize_t wrote = write(go, "g", 1); }
    // Ends the sender (killed when it has not finished) and tells whether it
    // sent everything.
    bool finish(bool kill_it) {
        if (go >= 0) close(go);
        go = -1;
        if (kill_it) kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ~Sender() {
        if (go >= 0) finish(true);
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
};

// Seconds for a plain recv() loop to take the whole stream.
double rawSeconds(size_t count, const Stream& stream) {
    Sender sender(false, count, stream);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(sender.port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0) close(fd);
        throw bench::Failure("cannot connect to the sender over loopback");
    }
    // Reads as large as the engine's own.
    std::vector<unsigned char> buf(DOV_READ_CHUNK);
    const auto start = Clock::now();
    sender.start();
    size_t total = 0;
    for (ssize_t n; (n = recv(fd, buf.data(), buf.size(), 0)) > 0;) total += static_cast<size_t>(n);
    const double seconds = bench::secondsSince(start);
    close(fd);
    if (!sender.finish(false) || total != count * (44 + stream.body.size()))
        throw bench::Failure("the raw read lost bytes");
    return seconds;
}

// Counts the packets delivered to the callback and checks that each is the
// one sent, decoded.
struct Counter {
    std::mutex mutex;
    std::condition_variable done;
    std::atomic<size_t> seen{0};
    std::atomic<size_t> wrong{0};
    size_t wanted = 0;
    const Stream* stream = nullptr;
    const std::string* text = nullptr;  // the message text, for text messages
};

bool decodedRight(const Counter& counter, const TDovPacket* pkt) {
    if (counter.text == nullptr) return true;
    const auto& message = pkt->u.message;
    // What an application does first with a message: look at its parts.
    return message.txt != nullptr && message.rtf.text != nullptr && message.from != nullptr &&
           strlen(message.txt) == counter.text->size() &&
           memcmp(message.txt, counter.text->data(), 64) == 0 &&
           strncmp(message.rtf.text, bench::MESSAGE_RTF, 8) == 0;
}

int countPacket(TDovConnection*, int code, TDovPacket* pkt, void* data) {
    auto* counter = static_cast<Counter*>(data);
    // The end of the stream (the sender closing) is not one of its packets.
    if (code != 0 || pkt->msg != counter->stream->msg) return 0;
    if (!decodedRight(*counter, pkt)) ++counter->wrong;
    if (++counter->seen == counter->wanted) {
        std::lock_guard<std::mutex> lock(counter->mutex);
        counter->done.notify_all();
    }
    return 0;
}

// Seconds for the engine to deliver every packet of the stream to its callback.
double engineSeconds(size_t count, const Stream& stream, const std::string* text) {
    Counter counter;
    counter.wanted = count;
    counter.stream = &stream;
    counter.text = text;
    double seconds = 0;
    std::string failure;
    {
        Sender sender(true, count, stream);
        TDovConnection* pcon = dovInit("127.0.0.1", sender.port, PROXY_TYPE_NONE, nullptr);
        if (pcon == nullptr) throw bench::Failure("the engine refused the address");
        dovSetHandler(pcon, countPacket, &counter);
        if (dovConnect(pcon, "bench", "bench", 1, "", "", "", 0, "bench", "ru", "bench", 10) !=
            DOV_OK) {
            failure = "the engine could not sign in";
        } else {
            const auto start = Clock::now();
            sender.start();
            std::unique_lock<std::mutex> lock(counter.mutex);
            counter.done.wait_for(lock, std::chrono::minutes(2),
                                  [&] { return counter.seen >= counter.wanted; });
            seconds = bench::secondsSince(start);
        }
        dovFree(pcon);
        // The next sender is forked from a process without the engine's threads.
        dovShutdown();
        if (!sender.finish(counter.seen != count) && failure.empty())
            failure = "the sender did not send everything";
    }
    if (failure.empty() && counter.seen != count)
        failure = "the engine delivered " + std::to_string(counter.seen.load()) + " of " +
                  std::to_string(count) + " packets";
    if (failure.empty() && counter.wrong != 0)
        failure = std::to_string(counter.wrong.load()) + " packets arrived wrong";
    if (!failure.empty()) throw bench::Failure(failure);
    return seconds;
}

// Throughput of the raw read and of the engine on one stream: medians of RUNS
// alternating runs, each lasting about RUN_SECONDS. `perUnit` turns packets
// into the unit reported.
void measure(const char* rawName, const char* engineName, const char* unit, const Stream& stream,
             const std::string* text, double perUnit) {
    const size_t rawCount = bench::unitsForDuration(
        20000, RUN_SECONDS, [&](size_t n) { return rawSeconds(n, stream); });
    const size_t engineCount = bench::unitsForDuration(
        20000, RUN_SECONDS, [&](size_t n) { return engineSeconds(n, stream, text); });
    std::vector<double> raw, engine;
    for (int run = 0; run < RUNS; ++run) {
        raw.push_back(static_cast<double>(rawCount) * perUnit / rawSeconds(rawCount, stream));
        engine.push_back(static_cast<double>(engineCount) * perUnit /
                         engineSeconds(engineCount, stream, text));
    }
    bench::printPair(engineName, bench::median(engine), rawName, bench::median(raw), unit);
}

}  // namespace

// engine_throughput [text|empty]...: the named streams, or both.
int main(int argc, char** argv) {
    const std::vector<std::string> wanted(argv + 1, argv + argc);
    const auto runs = [&](const char* stream) {
        return wanted.empty() || std::find(wanted.begin(), wanted.end(), stream) != wanted.end();
    };
    return bench::runMain("engine_throughput", [&] {
        if (runs("text")) {
            const bench::MessageBody message = bench::messageBody();
            if (message.bytes.size() != bench::MESSAGE_BODY_SIZE)
                throw bench::Failure("the message body is not 1 KiB");
            const Stream text{ZOLM_CS_MESSAGE_ACK, message.bytes};
            measure("raw_loopback_read_1k_text", "engine_inbound_1k_text_messages", "MB/s", text,
                    &message.text, (44.0 + static_cast<double>(message.bytes.size())) / 1e6);
        }
        if (runs("empty")) {
            const Stream empty{EMPTY_MSG, {}};
            measure("raw_loopback_read_empty", "engine_framing_only_empty", "packets/s", empty,
                    nullptr, 1.0);
        }
    });
}
