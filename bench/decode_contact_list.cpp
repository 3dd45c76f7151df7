// Decoding a contact list of 10,000 contacts in 50 groups and delivering it to
// a callback-like consumer, against copying the same bytes with memcpy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "contact_list_body.h"

namespace {

using bench::CONTACTS;

// Stands in for the application's callback: reads every contact once.
int consume(const TDovPacket* pkt) {
    const TDovContactList& list = pkt->u.contact_list;
    int total = 0;
    for (uint32_t i = 0; i < list.contact_num; ++i)
        total += static_cast<int>(strlen(list.contacts[i].email) + strlen(list.contacts[i].nick));
    return total;
}
int (*volatile callback)(const TDovPacket*) = consume;

const std::vector<unsigned char>& body() {
    static const std::vector<unsigned char> bytes = bench::contactListBody();
    return bytes;
}

void BM_memcpy_contact_list(benchmark::State& state) {
    const auto& bytes = body();
    std::vector<unsigned char> copy(bytes.size());
    for (auto _ : state) {
        memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_memcpy_contact_list);

void BM_decode_contact_list(benchmark::State& state) {
    std::vector<unsigned char> bytes = body();
    TDovConnection pcon;
    pcon.ibuf = bytes.data();
    pcon.isize = pcon.ipos = static_cast<int>(bytes.size());
    for (auto _ : state) {
        TDovPacket pkt{};
        pkt.msg = ZOLM_CS_CONTACT_LIST;
        if (parse_pkt(&pcon, &pkt, 0, pcon.ipos) != 0 || pkt.u.contact_list.contact_num != CONTACTS)
            state.SkipWithError("contact list not decoded");
        benchmark::DoNotOptimize(callback(&pkt));
        free_packet(&pkt);
    }
    pcon.ibuf = nullptr;
}
BENCHMARK(BM_decode_contact_list);

// Collects the time per iteration of every benchmark run.
class Collector : public benchmark::ConsoleReporter {
  public:
    // Plain text, so that the figure lines stand alone.
    Collector() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred)
                microseconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() *
                    benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> microseconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const double baseline = collector.microseconds["BM_memcpy_contact_list"];
    const double decode = collector.microseconds["BM_decode_contact_list"];
    if (baseline <= 0 || decode <= 0) return 1;
    printf("BENCH memcpy_contact_list %.2f us ratio=1.00 baseline=memcpy_contact_list\n", baseline);
    printf("BENCH decode_contact_list %.2f us ratio=%.2f baseline=memcpy_contact_list\n", decode,
           decode / baseline);
    benchmark::Shutdown();
    return 0;
}
