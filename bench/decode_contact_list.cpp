// Decoding a contact list of 10,000 contacts in 50 groups and delivering it to
// a callback-like consumer, against copying the same bytes with memcpy. Each
// figure is the median of five runs of about a second each.
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_figures.h"
#include "contact_list_body.h"
#include "decode.h"

namespace {

using bench::CONTACTS;

constexpr int RUNS = 5;
constexpr double RUN_SECONDS = 1.0;

// Stands in for the application's callback: reads every contact once.
int consume(const TDovPacket* pkt) {
    const TDovContactList& list = pkt->u.contact_list;
    int total = 0;
    for (uint32_t i = 0; i < list.contact_num; ++i)
        total += static_cast<int>(strlen(list.contacts[i].email) + strlen(list.contacts[i].nick));
    return total;
}
int (*volatile callback)(const TDovPacket*) = consume;
volatile int sink = 0;

// Microseconds per repetition of `once`, as the median of RUNS runs.
template <typename Once>
double microseconds(Once once) {
    const auto run = [&](size_t repetitions) {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < repetitions; ++i) once();
        return bench::secondsSince(start);
    };
    const size_t repetitions = bench::unitsForDuration(10, RUN_SECONDS, run);
    std::vector<double> runs;
    runs.reserve(RUNS);
    for (int i = 0; i < RUNS; ++i)
        runs.push_back(run(repetitions) / static_cast<double>(repetitions) * 1e6);
    return bench::median(runs);
}

}  // namespace

int main() {
    return bench::runMain("decode_contact_list", [] {
        std::vector<unsigned char> bytes = bench::contactListBody();
        std::vector<unsigned char> copy(bytes.size());
        const double copying = microseconds([&] {
            memcpy(copy.data(), bytes.data(), bytes.size());
            sink = sink + copy[bytes.size() / 2];
        });
        TDovConnection pcon;
        pcon.ibuf = bytes.data();
        pcon.isize = pcon.ipos = static_cast<int>(bytes.size());
        bool decoded = true;
        const double decoding = microseconds([&] {
            TDovPacket pkt{};
            pkt.msg = ZOLM_CS_CONTACT_LIST;
            if (parse_pkt(&pcon, &pkt, 0, pcon.ipos) != 0 ||
                pkt.u.contact_list.contact_num != CONTACTS)
                decoded = false;
            sink = sink + callback(&pkt);
            free_packet(&pkt);
        });
        pcon.ibuf = nullptr;
        if (!decoded) throw bench::Failure("the contact list was not decoded");
        bench::printPair("decode_contact_list", decoding, "memcpy_contact_list", copying, "us");
    });
}
