// Time from the start of dovConnect to the contact list delivered to the
// application's callback, over loopback against a scripted server, against the
// same exchange (hello, login, the same answer bytes) on a plain socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "bench_figures.h"
#include "contact_list_body.h"
#include "improto.h"
#include "scripted_peer.h"
#include "session_script.h"

namespace {

using Clock = std::chrono::steady_clock;
using kivtest::Bytes;

constexpr int MIN_RUNS = 15;
constexpr double MIN_SECONDS = 1.0;  // the runs of each figure together last at least this

// Plays the server: answers the hello and the login, then sends the list.
void serve(kivtest::ScriptedPeer* peer, const Bytes* list) {
    kivtest::PeerPacket hello, login;
    if (!peer->accept() || !peer->readPacket(&hello)) return;
    peer->send(kivtest::framePacket(ZOLM_CS_HELLO_ACK, hello.seq, kivtest::le32Bytes(30)));
    if (!peer->readPacket(&login)) return;
    // The login answer and the list go out in one write.
    Bytes reply = kivtest::framePacket(ZOLM_CS_LOGIN_ACK, login.seq);
    const Bytes listPacket = kivtest::framePacket(ZOLM_CS_CONTACT_LIST, 0, *list);
    reply.insert(reply.end(), listPacket.begin(), listPacket.end());
    peer->send(reply);
}

struct Delivery {
    std::mutex mutex;
    std::condition_variable cond;
    bool delivered = false;
};

int onEvent(TDovConnection*, int code, TDovPacket* pkt, void* data) {
    auto* delivery = static_cast<Delivery*>(data);
    if (code == 0 && pkt->msg == ZOLM_CS_CONTACT_LIST &&
        pkt->u.contact_list.contact_num == static_cast<uint32_t>(bench::CONTACTS)) {
        std::lock_guard<std::mutex> lock(delivery->mutex);
        delivery->delivered = true;
        delivery->cond.notify_all();
    }
    return 0;
}

// One sign-in through the core; seconds until the list was delivered, or -1.
double coreRun(const Bytes& list) {
    kivtest::ScriptedPeer peer;
    std::thread server(serve, &peer, &list);
    Delivery delivery;
    TDovConnection* pcon = dovInit("127.0.0.1", peer.port(), PROXY_TYPE_NONE, nullptr);
    dovSetHandler(pcon, onEvent, &delivery);
    const auto start = Clock::now();
    double seconds = -1;
    if (kivtest::connectAsTester(pcon, 10) == DOV_OK) {
        std::unique_lock<std::mutex> lock(delivery.mutex);
        if (delivery.cond.wait_for(lock, std::chrono::seconds(10),
                                   [&] { return delivery.delivered; }))
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    dovFree(pcon);
    server.join();
    return seconds;
}

bool readAll(int fd, size_t size) {
    std::vector<unsigned char> buf(4096);
    while (size > 0) {
        const ssize_t n = recv(fd, buf.data(), std::min(size, buf.size()), 0);
        if (n <= 0) return false;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The same exchange on a plain socket: write the hello, read its answer,
// write a login, read every answer byte.
double rawRun(const Bytes& list) {
    kivtest::ScriptedPeer peer;
    std::thread server(serve, &peer, &list);
    const auto start = Clock::now();
    double seconds = -1;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(peer.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const Bytes hello = kivtest::framePacket(ZOLM_CS_HELLO, 1);
    const Bytes login = kivtest::framePacket(ZOLM_CS_LOGIN, 2, kivtest::lpsBytes("tester"));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) > 0 && readAll(fd, 44 + 4) &&
        send(fd, login.data(), login.size(), MSG_NOSIGNAL) > 0 &&
        readAll(fd, 44 + 44 + list.size()))
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(fd);
    server.join();
    return seconds;
}

}  // namespace

int main() {
    const Bytes list = bench::contactListBody();
    const int status = bench::runMain("connect_contact_list", [&] {
        std::vector<double> core, raw;
        double coreTotal = 0;
        double rawTotal = 0;
        // Alternating runs, so that both figures see the same machine.
        while (core.size() < size_t(MIN_RUNS) || coreTotal < MIN_SECONDS ||
               rawTotal < MIN_SECONDS) {
            const double c = coreRun(list);
            const double r = rawRun(list);
            if (c < 0 || r < 0) throw bench::Failure("sign-in against the scripted server failed");
            coreTotal += c;
            rawTotal += r;
            core.push_back(c * 1000);
            raw.push_back(r * 1000);
        }
        bench::printPair("connect_to_contact_list", bench::median(core),
                         "raw_loopback_contact_list", bench::median(raw), "ms");
    });
    dovShutdown();
    return status;
}
