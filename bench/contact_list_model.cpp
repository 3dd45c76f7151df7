// The contact list at 10,000 contacts in 50 groups:
//  - a storm of 10,000 presence changes applied by one batch, with a
//    consumer that reads every changed row as a view would, against
//    rebuilding the model from scratch in the same run; and the longest
//    slice the batch held the main thread, against one frame (16.7 ms);
//  - a received contact list from the decoded packet to a filled model,
//    against the core's decode of the same packet alone.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>

#include "KivContactListController.h"
#include "KivContactListModel.h"
#include "KivContactViewController.h"
#include "KivTablePacketTranslator.h"
#include "bench_times.h"
#include "contact_list_body.h"

namespace {

using namespace std::chrono_literals;

constexpr double kFrameMicroseconds = 1e6 / 60;

QString benchText(uint16_t number) {
    return QString::number(number);
}

const std::vector<unsigned char>& body() {
    static const std::vector<unsigned char> bytes = bench::contactListBody();
    return bytes;
}

// Decodes the packet body into `pkt`; false when the core refuses it.
bool decode(TDovConnection& pcon, TDovPacket& pkt) {
    pkt = TDovPacket{};
    pkt.msg = ZOLM_CS_CONTACT_LIST;
    return parse_pkt(&pcon, &pkt, 0, pcon.ipos) == 0 &&
           pkt.u.contact_list.contact_num == static_cast<uint32_t>(bench::CONTACTS);
}

struct Input {
    std::vector<unsigned char> bytes = body();
    TDovConnection pcon;
    Input() {
        pcon.ibuf = bytes.data();
        pcon.isize = pcon.ipos = static_cast<int>(bytes.size());
    }
    ~Input() { pcon.ibuf = nullptr; }
};

KivContactListSnapshot receivedList() {
    Input input;
    TDovPacket pkt;
    KivContactListSnapshot list;
    if (decode(input.pcon, pkt)) {
        list.groups = KivTablePacketTranslator::groups(pkt.u.contact_list);
        list.contacts = KivTablePacketTranslator::contacts(pkt.u.contact_list);
    }
    free_packet(&pkt);
    return list;
}

// A container signed in with the whole list, and a consumer that reads each
// changed row's text and picture, as a view repainting it would.
struct LoadedList {
    KivContactListController container{benchText, [] { return true; }};
    qint64 reads = 0;
    LoadedList() {
        container.loadContactList(receivedList());
        QObject::connect(&container.model(), &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex&) {
                             reads +=
                                 from.data().toString().size() +
                                 from.data(KivContactListModel::StatusImageRole).toString().size();
                         });
    }
    bool complete() {
        return container.model().rowCount() == bench::GROUPS &&
               static_cast<int>(container.contacts().size()) == bench::CONTACTS;
    }
};

LoadedList& loadedList() {
    static LoadedList list;
    return list;
}

std::chrono::nanoseconds longestSlice{};

void BM_contact_list_rebuild(benchmark::State& state) {
    LoadedList& list = loadedList();
    if (!list.complete()) state.SkipWithError("list not loaded");
    for (auto _ : state) {
        list.container.refreshList();
        benchmark::DoNotOptimize(list.container.model().rowCount());
    }
}
BENCHMARK(BM_contact_list_rebuild)->Unit(benchmark::kMicrosecond);

// Each storm moves every third contact between online and offline (its row
// moves) and the others between online and away (their rows change in place).
void BM_status_storm(benchmark::State& state) {
    LoadedList& list = loadedList();
    if (!list.complete()) state.SkipWithError("list not loaded");
    list.container.resetLongestSlice();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (int i = 0; i < bench::CONTACTS; ++i) {
            KivContactStatusChange change;
            change.email = QStringLiteral("contact%1@example.org").arg(i);
            change.wireStatus = round % 2 ? (i % 3 == 0 ? 0u : 2u) : 1u;
            list.container.setContactStatus(change);
        }
        state.ResumeTiming();
        list.container.applyContactStatuses();
        while (list.container.statusBatchRunning()) QCoreApplication::processEvents();
    }
    if (list.container.contactWithEmail("contact1@example.org")->displayStatus() !=
        (round % 2 ? 2 : 1))
        state.SkipWithError("statuses not applied");
    longestSlice = std::max(longestSlice, list.container.longestSlice());
}
BENCHMARK(BM_status_storm)->Unit(benchmark::kMicrosecond);

void BM_contact_list_decode(benchmark::State& state) {
    Input input;
    for (auto _ : state) {
        TDovPacket pkt;
        if (!decode(input.pcon, pkt)) state.SkipWithError("contact list not decoded");
        benchmark::DoNotOptimize(pkt.u.contact_list.contacts);
        free_packet(&pkt);
    }
}
BENCHMARK(BM_contact_list_decode)->Unit(benchmark::kMicrosecond);

// Decode, copy into plain values (the event thread's part), then wrappers,
// indexes and a filled model (the main thread's part), replacing the list.
void BM_contact_list_to_model(benchmark::State& state) {
    Input input;
    KivContactListController container(benchText, [] { return true; });
    for (auto _ : state) {
        TDovPacket pkt;
        if (!decode(input.pcon, pkt)) state.SkipWithError("contact list not decoded");
        KivContactListSnapshot list;
        list.groups = KivTablePacketTranslator::groups(pkt.u.contact_list);
        list.contacts = KivTablePacketTranslator::contacts(pkt.u.contact_list);
        free_packet(&pkt);
        container.loadContactList(list);
        benchmark::DoNotOptimize(container.model().rowCount());
    }
    if (container.model().rowCount() != bench::GROUPS ||
        container.contacts().size() != static_cast<size_t>(bench::CONTACTS))
        state.SkipWithError("model not filled");
}
BENCHMARK(BM_contact_list_to_model)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::TimesReporter times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    const double rebuild = times.of("BM_contact_list_rebuild");
    const double storm = times.of("BM_status_storm");
    const double decoded = times.of("BM_contact_list_decode");
    const double toModel = times.of("BM_contact_list_to_model");
    const double slice = std::chrono::duration<double, std::micro>(longestSlice).count();
    int status = 0;
    if (rebuild > 0 && storm > 0 && slice > 0) {
        printf("BENCH contact_list_rebuild %.1f us ratio=1.00 baseline=contact_list_rebuild\n",
               rebuild);
        printf("BENCH status_storm_10000 %.1f us ratio=%.2f baseline=contact_list_rebuild\n", storm,
               storm / rebuild);
        printf("BENCH status_storm_longest_slice %.1f us ratio=%.2f baseline=frame_16_7ms\n", slice,
               slice / kFrameMicroseconds);
    } else {
        status = 1;
    }
    if (decoded > 0 && toModel > 0) {
        printf("BENCH contact_list_decode %.1f us ratio=1.00 baseline=contact_list_decode\n",
               decoded);
        printf("BENCH contact_list_to_model %.1f us ratio=%.2f baseline=contact_list_decode\n",
               toModel, toModel / decoded);
    } else {
        status = 1;
    }
    return status;
}
