// The quick filter and the picture walk at 10,000 contacts:
//  - one key press: the filter's match list rebuilt for the typed text,
//    against a plain linear substring scan of the same names in the same
//    run, and against one frame (16.7 ms);
//  - one step of the picture walk on the main thread (picking the next
//    contact and handing it to the worker), against one millisecond.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "KivAvatarFetcher.h"
#include "KivAvatarWalk.h"
#include "KivContactListController.h"
#include "KivContactListTypes.h"
#include "KivContactViewController.h"
#include "KivDataRoot.h"
#include "KivQuickFilter.h"
#include "bench_figures.h"

namespace {

constexpr int kContacts = 10000;
constexpr int kRuns = 5;
constexpr double kRunSeconds = 0.3;
constexpr double kFrameMicroseconds = 1e6 / 60;

double microseconds(const std::function<void()>& work) {
    const auto run = [&](size_t repetitions) {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < repetitions; ++i) work();
        return bench::secondsSince(start);
    };
    const size_t repetitions = bench::unitsForDuration(2, kRunSeconds, run);
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.push_back(run(repetitions) / static_cast<double>(repetitions) * 1e6);
    return bench::median(runs);
}

KivContactListSnapshot bigList() {
    KivContactListSnapshot list;
    for (quint32 g = 0; g < 50; ++g)
        list.groups.push_back({QStringLiteral("Group %1").arg(g), g, g});
    for (int i = 0; i < kContacts; ++i) {
        KivEventsContactData entry;
        entry.email = QStringLiteral("person%1@example.org").arg(i);
        entry.alias = QStringLiteral("Person Number %1").arg(i);
        entry.wireStatus = i % 3 ? 1 : 0;
        entry.groupId = quint32(i % 50);
        entry.userId = quint32(i + 20);
        list.contacts.push_back(entry);
    }
    return list;
}

void quickFilter(KivContactListController& container) {
    KivQuickFilter filter(container);
    const QString typed = QStringLiteral("er 12");
    filter.search(typed);
    if (filter.rowCount() != 111) throw bench::Failure("the filter found the wrong contacts");
    const double keyPress = microseconds([&] { filter.search(typed); });

    QStringList names;
    for (const KivContactViewController* c : container.contacts()) names << c->data().alias();
    int found = 0;
    const double scan = microseconds([&] {
        found = 0;
        const QString lower = typed.toLower();
        for (const QString& name : names) found += name.toLower().contains(lower);
    });
    if (found != 111) throw bench::Failure("the scan found the wrong names");
    bench::printPair("quick_filter_key_press", keyPress, "linear_substring_scan", scan, "us");
    bench::print("quick_filter_key_press_vs_frame", keyPress, "us", kFrameMicroseconds,
                 "one_frame");
}

void walkStep(KivContactListController& container) {
    QTemporaryDir dir;
    KivDataRoot root(dir.path());
    KivAvatarWalk::Services services;
    services.list = &container;
    services.root = &root;
    // No host: each fetch ends at once on the worker, without a transfer.
    services.pictureHost = [] { return QString(); };
    services.ownEmail = [] { return QStringLiteral("me@example.org"); };
    KivAvatarWalk walk(services);
    std::vector<KivContactViewController*> contacts = container.contacts();
    size_t next = 0;
    const double step = microseconds([&] {
        walk.fetch(contacts[next++ % contacts.size()]->data().email());
        while (walk.fetcher().busy()) QCoreApplication::processEvents();
    });
    bench::print("avatar_walk_step_main_thread", step, "us", 1000, "one_millisecond");
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runMain("quick_filter", [&] {
        QCoreApplication app(argc, argv);
        KivContactListController container([](uint16_t n) { return QString::number(n); },
                                           [] { return true; });
        container.loadContactList(bigList());
        container.setRegisterredView(KivContactListController::kSignedIn);
        quickFilter(container);
        walkStep(container);
    });
}
