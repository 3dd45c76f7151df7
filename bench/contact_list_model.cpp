// The contact list at 10,000 contacts in 50 groups:
//  - a storm of 10,000 presence changes applied by one batch, with a
//    consumer that reads every changed row as a view would, against
//    rebuilding the model from scratch in the same run; and the longest
//    slice the batch held the main thread, against one frame (16.7 ms);
//  - a received contact list from the decoded packet to a filled model,
//    against the core's decode of the same packet alone.
#include <QCoreApplication>

#include <cstdio>
#include <functional>

#include "KivContactListController.h"
#include "KivContactListModel.h"
#include "KivContactViewController.h"
#include "KivTablePacketTranslator.h"
#include "bench_figures.h"
#include "contact_list_body.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRuns = 5;
constexpr double kRunSeconds = 0.5;
constexpr double kFrameMicroseconds = 1e6 / 60;

// Microseconds per repetition of `work`, as the median of kRuns runs of at
// least kRunSeconds each; `prepare` runs before each repetition, untimed.
double microseconds(const std::function<void()>& prepare, const std::function<void()>& work) {
    const auto run = [&](size_t repetitions) {
        double seconds = 0;
        for (size_t i = 0; i < repetitions; ++i) {
            prepare();
            const auto start = std::chrono::steady_clock::now();
            work();
            seconds += bench::secondsSince(start);
        }
        return seconds;
    };
    const size_t repetitions = bench::unitsForDuration(2, kRunSeconds, run);
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.push_back(run(repetitions) / static_cast<double>(repetitions) * 1e6);
    return bench::median(runs);
}

QString benchText(uint16_t number) {
    return QString::number(number);
}

// The packet body, ready for the core's decoder.
struct Input {
    std::vector<unsigned char> bytes = bench::contactListBody();
    TDovConnection pcon;
    Input() {
        pcon.ibuf = bytes.data();
        pcon.isize = pcon.ipos = static_cast<int>(bytes.size());
    }
    ~Input() { pcon.ibuf = nullptr; }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Decodes into `pkt`; throws when the core refuses the list.
    void decode(TDovPacket& pkt) {
        pkt = TDovPacket{};
        pkt.msg = ZOLM_CS_CONTACT_LIST;
        if (parse_pkt(&pcon, &pkt, 0, pcon.ipos) != 0 ||
            pkt.u.contact_list.contact_num != static_cast<uint32_t>(bench::CONTACTS))
            throw bench::Failure("the contact list was not decoded");
    }
    // Decodes and copies into plain values, as the event thread does.
    KivContactListSnapshot received() {
        TDovPacket pkt;
        decode(pkt);
        KivContactListSnapshot list;
        list.groups = KivTablePacketTranslator::groups(pkt.u.contact_list);
        list.contacts = KivTablePacketTranslator::contacts(pkt.u.contact_list);
        free_packet(&pkt);
        return list;
    }
};

void checkFilled(KivContactListController& container) {
    if (container.model().rowCount() != bench::GROUPS ||
        container.contacts().size() != static_cast<size_t>(bench::CONTACTS))
        throw bench::Failure("the model was not filled");
}

// Every third contact moves between online and offline (its row moves), the
// others between online and away (their rows change in place).
void queueStorm(KivContactListController& container, int round) {
    for (int i = 0; i < bench::CONTACTS; ++i) {
        KivContactStatusChange change;
        change.email = QStringLiteral("contact%1@example.org").arg(i);
        change.wireStatus = round % 2 ? (i % 3 == 0 ? 0u : 2u) : 1u;
        container.setContactStatus(change);
    }
}

void statusStorm(Input& input) {
    KivContactListController container(benchText, [] { return true; });
    container.loadContactList(input.received());
    checkFilled(container);
    // A view repaints each changed row: its text and its picture.
    qint64 reads = 0;
    QObject::connect(&container.model(), &QAbstractItemModel::dataChanged,
                     [&reads](const QModelIndex& from, const QModelIndex&) {
                         reads += from.data().toString().size() +
                                  from.data(KivContactListModel::StatusImageRole).toString().size();
                     });
    const double rebuild = microseconds([] {}, [&] { container.refreshList(); });
    int round = 0;
    const double storm = microseconds([&] { queueStorm(container, ++round); },
                                      [&] {
                                          container.applyContactStatuses();
                                          while (container.statusBatchRunning())
                                              QCoreApplication::processEvents();
                                      });
    if (container.contactWithEmail("contact1@example.org")->displayStatus() !=
            (round % 2 ? 2 : 1) ||
        reads == 0)
        throw bench::Failure("the statuses were not applied");
    const double slice =
        std::chrono::duration<double, std::micro>(container.longestSlice()).count();
    bench::printPair("status_storm_10000", storm, "contact_list_rebuild", rebuild, "us");
    bench::print("status_storm_longest_slice", slice, "us", kFrameMicroseconds, "frame_16_7ms");
}

// Decode, copy into plain values (the event thread's part), then wrappers,
// indexes and a filled model (the main thread's part), replacing the list.
void listToModel(Input& input) {
    const double decoding = microseconds([] {},
                                         [&] {
                                             TDovPacket pkt;
                                             input.decode(pkt);
                                             free_packet(&pkt);
                                         });
    KivContactListController container(benchText, [] { return true; });
    const double filling =
        microseconds([] {}, [&] { container.loadContactList(input.received()); });
    checkFilled(container);
    bench::printPair("contact_list_to_model", filling, "contact_list_decode", decoding, "us");
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runMain("contact_list_model", [&] {
        QCoreApplication app(argc, argv);
        Input input;
        statusStorm(input);
        listToModel(input);
    });
}
