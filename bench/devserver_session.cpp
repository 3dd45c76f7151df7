// Two figures through the local stand-in over loopback:
// - sign-in to a contact list of 10,000 contacts (dovConnect until the list
//   reaches the callback), against the core's own decoding of the same list;
// - the message round trip (send, relay, receipt, delivery report) while two
//   clients exchange 1,000 messages per second, against the raw loopback round
//   trip of a small message on a plain socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_figures.h"
#include "connection_record.h"
#include "decode.h"
#include "e2e_support.h"
#include "improto.h"
#include "loopback.h"
#include "packet_encode.h"
#include "world.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kGroups = 50;
constexpr int kContacts = 10000;
constexpr int kMinimumRuns = 10;
constexpr double kFigureSeconds = 1.0;  // each figure's runs together last at least this
// Messages go out one every millisecond, alternately from each client, so a client sends 500 a
// second; over kLoadSeconds that makes 3,000 messages, of which the 1,500 from the first client
// are timed.
constexpr int kRate = 1000;             // messages per second
constexpr int kLoadSeconds = 3;

// Runs `once` (which returns one run's milliseconds) at least kMinimumRuns
// times and until kFigureSeconds have passed.
template <typename Once>
std::vector<double> repeat(Once once) {
    // Both conditions must be met before it stops: work of 0.5 s a run is still done ten times,
    // and work of 1 ms about a thousand times. The elapsed second counts everything `once` does,
    // including set-up that it leaves out of the time it returns.
    std::vector<double> runs;
    const Clock::time_point start = Clock::now();
    while (runs.size() < size_t(kMinimumRuns) || bench::secondsSince(start) < kFigureSeconds)
        runs.push_back(once());
    return runs;
}

// Takes its own copy, because it sorts and the caller's order must stay. For 1,500 values and p =
// 0.99 the index is 1485, the 1,486th smallest; the clamp keeps p = 1 inside the vector, and an
// empty input gives 0.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void print(const char* name, double value, const char* unit, double baseline, const char* base) {
    bench::print(name, value, unit, baseline, base);
}

// Builds the JSON that both the server and core_decode_ms read, so the sign-in and its baseline
// deal with the same list. Contacts are dealt round the groups by remainder: contact 123 lands in
// group 23, and each group gets 200. The two small accounts have no contacts and serve the message
// exchange.
std::string big_world() {
    nlohmann::json big = {{"login", "big@bench.test"}, {"password", "b"}};
    for (int g = 0; g < kGroups; ++g)
        big["groups"].push_back({{"name", "Group " + std::to_string(g)}});
    for (int c = 0; c < kContacts; ++c)
        big["contacts"].push_back({{"email", "contact" + std::to_string(c) + "@bench.test"},
                                   {"nick", "Contact number " + std::to_string(c)},
                                   {"group", c % kGroups}});
    nlohmann::json world = {{"ping_period", 60}, {"accounts", nlohmann::json::array()}};
    world["accounts"].push_back(big);
    for (const char* who : {"a@bench.test", "b@bench.test"}) {
        nlohmann::json account = {{"login", who}, {"password", "p"}};
        world["accounts"].push_back(account);
    }
    return world.dump();
}

// Decoding of the very contact-list body the stand-in sends, by the core.
double core_decode_ms(const std::string& world_json) {
    devserver::World world = devserver::parse_world(world_json);
    const devserver::Account& big = *world.find("big@bench.test");
    devserver::ContactListBody list;
    list.group_extra = world.settings.group_extra;
    list.contact_extra = world.settings.contact_extra;
    for (const auto& g : big.groups) list.groups.push_back({g.flags, g.name});
    for (const auto& c : big.contacts) {
        devserver::ListContact entry;
        entry.flags = c.flags;
        entry.group = c.group;
        entry.email = c.email;
        entry.nick = c.nick;
        list.contacts.push_back(entry);
    }
    devserver::Bytes packet = devserver::contact_list(1, list);
    // parse_pkt is given the body alone, so the 44 header bytes in front of it are dropped.
    std::vector<unsigned char> body(packet.begin() + 44, packet.end());
    TDovConnection pcon;
    pcon.ibuf = body.data();
    // Equal size and position present the buffer as completely received.
    pcon.isize = pcon.ipos = int(body.size());
    bool decoded = true;
    const std::vector<double> runs = repeat([&] {
        Clock::time_point start = Clock::now();
        TDovPacket pkt{};
        pkt.msg = ZOLM_CS_CONTACT_LIST;
        // A failure is only noted here and thrown after the runs, which keeps the timed path free
        // of exceptions; one bad run is enough to reject the figure.
        if (parse_pkt(&pcon, &pkt, 0, pcon.ipos) != 0 ||
            pkt.u.contact_list.contact_num != kContacts)
            decoded = false;
        // Freeing lies inside the timed span, so the figure is for decoding and releasing the
        // list.
        free_packet(&pkt);
        return Ms(Clock::now() - start).count();
    });
    // The bytes belong to `body`, so the connection must let go of them before it is destroyed.
    pcon.ibuf = nullptr;
    if (!decoded) throw bench::Failure("the core did not decode the stand-in's contact list");
    return bench::median(runs);
}

// Stamps the moment of the first event with a given packet code, and of the
// delivery reports by sequence number.
struct Stamps {
    // Guards `seen` and `reports`, which the callback fills while the benchmark's own thread waits
    // on `changed`.
    std::mutex mutex;
    std::condition_variable changed;
    // Read by the callback, so it has to be set before the handler is installed.
    // message_round_trips leaves it at 0 because it uses only `reports`.
    uint32_t awaited = 0;
    // The zero time point means "not seen yet"; once set, it is not overwritten.
    Clock::time_point seen{};
    std::map<uint32_t, Clock::time_point> reports;

    static int callback(TDovConnection*, int code, TDovPacket* pkt, void* data) {
        auto* s = static_cast<Stamps*>(data);
        // Taken before the lock, so that waiting for the mutex does not lengthen the measured
        // time.
        Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(s->mutex);
        if (code == 0 && pkt->msg == s->awaited && s->seen == Clock::time_point{}) s->seen = now;
        // emplace keeps the first report for a sequence number; a repeated one changes nothing.
        if (code == 0 && pkt->msg == ZOLM_CS_MESSAGE_STATUS) s->reports.emplace(pkt->seq, now);
        s->changed.notify_all();
        return 0;
    }
    // Returns false when the limit passes first. The predicate is tested before sleeping, so a
    // packet that arrived before this call is not missed.
    bool wait_seen(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [&] { return seen != Clock::time_point{}; });
    }
};

int login(TDovConnection* pcon, const char* user, const char* password) {
    return dovConnect(pcon, user, password, ZOLM_STATUS_ONLINE, "STATUS_ONLINE", nullptr, "", 0x17,
                      "kiv-bench", "ru", "kiv bench", 30);
}

double login_ms(const e2e::DevServer& server) {
    const std::vector<double> runs = repeat([&] {
        TDovConnection* pcon = dovInit("127.0.0.1", server.port(), PROXY_TYPE_NONE, nullptr);
        // The handler keeps a pointer to this local, so the connection is freed before it goes out
        // of scope, on the failure path as well.
        Stamps stamps;
        stamps.awaited = ZOLM_CS_CONTACT_LIST;
        dovSetHandler(pcon, &Stamps::callback, &stamps);
        Clock::time_point start = Clock::now();
        if (login(pcon, "big@bench.test", "b") != DOV_OK ||
            !stamps.wait_seen(std::chrono::seconds(30))) {
            dovFree(pcon);
            throw bench::Failure("sign-in to the big list failed");
        }
        dovFree(pcon);
        // The end is the moment stamped in the callback, so neither waking this thread nor dovFree
        // is counted.
        return Ms(stamps.seen - start).count();
    });
    return bench::median(runs);
}

// Round trips of a small message to an echoing thread over loopback.
double loopback_round_trip_ms() {
    int port = 0;
    int listener = kivtest::listenOnLoopback(1, &port);
    if (listener < 0) throw std::runtime_error("cannot listen on loopback for the baseline");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connected before the echo thread starts (the backlog takes it), so that
    // a failure leaves no thread waiting in accept().
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        close(listener);
        throw std::runtime_error("cannot connect over loopback for the baseline");
    }
    // Serves a single connection and ends when read() reports that the other side has closed.
    std::thread echo([listener] {
        int peer = accept(listener, nullptr, nullptr);
        char buf[128];
        ssize_t n;
        while ((n = read(peer, buf, sizeof buf)) > 0) (void)!write(peer, buf, size_t(n));
        close(peer);
    });
    char msg[64] = {};
    bool lost = false;
    const std::vector<double> runs = repeat([&] {
        Clock::time_point start = Clock::now();
        size_t got = 0;
        if (write(fd, msg, sizeof msg) == ssize_t(sizeof msg)) {
            // TCP may hand the 64 bytes back in pieces, so reading goes on until all have come or
            // the connection ends.
            while (got < sizeof msg) {
                ssize_t n = read(fd, msg + got, sizeof msg - got);
                if (n <= 0) break;
                got += size_t(n);
            }
        }
        if (got != sizeof msg) lost = true;
        return Ms(Clock::now() - start).count();
    });
    // This close ends the echo thread's loop; joining first would wait forever.
    close(fd);
    echo.join();
    close(listener);
    if (lost) throw bench::Failure("the loopback echo lost a reply");
    return bench::median(runs);
}

void message_round_trips(const e2e::DevServer& server, double baseline) {
    TDovConnection* a = dovInit("127.0.0.1", server.port(), PROXY_TYPE_NONE, nullptr);
    TDovConnection* b = dovInit("127.0.0.1", server.port(), PROXY_TYPE_NONE, nullptr);
    Stamps sa, sb;
    dovSetHandler(a, &Stamps::callback, &sa);
    dovSetHandler(b, &Stamps::callback, &sb);
    if (login(a, "a@bench.test", "p") != DOV_OK || login(b, "b@bench.test", "p") != DOV_OK) {
        dovFree(a);
        dovFree(b);
        throw bench::Failure("sign-in of the two clients failed");
    }
    char to_b[] = "b@bench.test";
    char to_a[] = "a@bench.test";
    // Send times of the first client's messages by sequence number, touched by this thread only.
    std::map<uint32_t, Clock::time_point> sent;
    Clock::time_point start = Clock::now();
    const int total = kRate * kLoadSeconds;
    int refused = 0;
    for (int i = 0; i < total; ++i) {
        // Each send is due at a fixed offset from the start, so one late send does not delay the
        // rest: message 1,500 is due at 1.5 s. The LL matters, since 2,999 times 1,000,000 does
        // not fit a 32-bit int.
        std::this_thread::sleep_until(start + std::chrono::microseconds(1000000LL * i / kRate));
        bool from_a = i % 2 == 0;
        char* address = from_a ? to_b : to_a;
        // Stamped before the call, because the sequence number is known only when it returns. A
        // report may even arrive before the entry is in `sent`; the two are matched only after the
        // load.
        Clock::time_point now = Clock::now();
        int seq = dovSendMessage(from_a ? a : b, 1, &address, 0, "a message under load", nullptr);
        // Refusals count in both directions, since a refused message from either client means the
        // intended load was not reached.
        if (seq <= 0) ++refused;
        if (from_a && seq > 0) sent.emplace(uint32_t(seq), now);
    }
    std::vector<double> trips;
    {
        // Every report, or what has come within the time limit.
        std::unique_lock<std::mutex> lock(sa.mutex);
        sa.changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::all_of(sent.begin(), sent.end(),
                               [&](const auto& entry) { return sa.reports.count(entry.first); });
        });
        // The result of the wait is not needed: a report still missing after ten seconds leaves
        // `trips` shorter than `sent`, which is checked below.
        for (const auto& [seq, at] : sent) {
            auto it = sa.reports.find(seq);
            if (it != sa.reports.end()) trips.push_back(Ms(it->second - at).count());
        }
    }
    // Both connections go before any of the checks can throw, while the Stamps their handlers
    // point to still exist.
    dovFree(a);
    dovFree(b);
    if (refused > 0)
        throw bench::Failure(std::to_string(refused) + " messages were refused by the core");
    if (trips.size() < sent.size())
        throw bench::Failure(std::to_string(sent.size() - trips.size()) + " of " +
                             std::to_string(sent.size()) + " delivery reports were lost");
    print("devserver_message_round_trip_median", bench::median(trips), "ms", baseline,
          "loopback_round_trip");
    print("devserver_message_round_trip_p99", percentile(trips, 0.99), "ms", baseline,
          "loopback_round_trip");
}

// The baselines come before the figures set against them: decoding before sign-in, the raw
// loopback before the message exchange. Each baseline is also printed against itself.
void run() {
    std::string world = big_world();
    e2e::DevServer server(world, "off");
    double decode = core_decode_ms(world);
    print("core_decode_contact_list_10k", decode, "ms", decode, "core_decode_contact_list_10k");
    print("devserver_login_contact_list_10k", login_ms(server), "ms", decode,
          "core_decode_contact_list_10k");
    double loopback = loopback_round_trip_ms();
    print("loopback_round_trip", loopback, "ms", loopback, "loopback_round_trip");
    message_round_trips(server, loopback);
}

}  // namespace

int main() {
    // The stand-in stops as the exception unwinds past it.
    const int status = bench::runMain("devserver_session", run);
    // By now run() has freed its connections. The status is kept across this call so that the
    // process still exits with the benchmark's result.
    dovShutdown();
    return status;
}
