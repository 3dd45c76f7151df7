// Sorting 1,000 search results by each column on the main thread: the
// results model's sort (which keeps the view's selection on its rows),
// against std::stable_sort of the bare records by the same order in the same
// run, and against one frame (16.7 ms).
#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <vector>

#include "KivContactSearchResultsModel.h"
#include "bench_figures.h"

namespace {

// Fills a results model with made-up users, then times the model's sort and a bare sort for each
// column and prints both figures. Each timed call reverses the direction of the one before, so
// after the first call the work is turning a sorted list round, not sorting it again as it stands.
// The direction flags and the bare copy live outside the timed lambdas and carry over between
// calls.
constexpr int kRows = 1000;
constexpr int kRuns = 5;
constexpr double kRunSeconds = 0.3;
constexpr double kFrameMicroseconds = 1e6 / 60;

double microseconds(const std::function<void()>& work) {
    const auto run = [&](size_t repetitions) {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < repetitions; ++i) work();
        return bench::secondsSince(start);
    };
    // The count is settled once, before the measured runs, so each run divides by the same number:
    // 0.3 s over 1,000 calls gives 300 us per call.
    const size_t repetitions = bench::unitsForDuration(2, kRunSeconds, run);
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.push_back(run(repetitions) / static_cast<double>(repetitions) * 1e6);
    return bench::median(runs);
}

QList<KivContactData> foundUsers() {
    QList<KivContactData> users;
    for (int i = 0; i < kRows; ++i) {
        KivContactData u;
        // 7919 and 1000 share no factor, so k takes each value from 0 to 999 once, starting 0,
        // 919, 838. Emails are therefore unique, while the other columns hold ties.
        const int k = (i * 7919) % kRows;  // an order unrelated to the columns
        u.setEmail(QStringLiteral("user%1@kiv.test").arg(k));
        u.setNick(QStringLiteral("Nick %1").arg(k % 97));
        u.setName(k % 5 ? QStringLiteral("Name %1").arg(k % 31) : QString());
        u.setSurname(QStringLiteral("Surname %1").arg(k % 53));
        u.setSex(int8_t(k % 3));
        u.setAge(k % 60);
        if (k % 2) u.setAvatarSmall(QImage(2, 2, QImage::Format_RGB32));
        users.append(u);
    }
    return users;
}

// Indexed by the same c that main casts to KivSearchSortCriterion, so the order must follow the
// enum's values or a figure gets another column's name.
const char* const kColumnNames[] = {"picture", "nick", "email", "name", "surname", "sex", "age"};

}  // namespace

int main(int argc, char** argv) {
    return bench::runMain("search_results_sort", [&] {
        QCoreApplication app(argc, argv);
        const QList<KivContactData> users = foundUsers();
        KivContactSearchResultsModel model({});
        for (const KivContactData& u : users) model.append(u);
        for (int c = 0; c < 7; ++c) {
            const auto criterion = KivSearchSortCriterion(c);
            bool ascending = true;
            const double sorted = microseconds([&] {
                model.sortBy(criterion, ascending);
                ascending = !ascending;
            });
            std::vector<KivContactData> bare(users.begin(), users.end());
            bool up = true;
            const double baseline = microseconds([&] {
                std::stable_sort(bare.begin(), bare.end(), [&](const auto& a, const auto& b) {
                    // Descending swaps the arguments instead of negating the result: a negated
                    // less is true for equal records, which breaks the strict weak ordering
                    // std::stable_sort requires.
                    return up ? searchResultLess(a, b, criterion)
                              : searchResultLess(b, a, criterion);
                });
                up = !up;
            });
            const std::string name = std::string("search_sort_") + kColumnNames[c];
            bench::printPair(name, sorted, name + "_bare_stable_sort", baseline, "us");
            bench::print(name + "_frame", sorted, "us", kFrameMicroseconds, "one_frame");
        }
    });
}
