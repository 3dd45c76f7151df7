// Searching every history of an account and opening a long history:
//  - search_<n>_letters: the first 50 results of a search as the user types
//    (1, 2, 3 and 6 letters of a word), from the index, against a linear
//    scan of every stored text with the history library (search_linear_scan)
//    in the same run;
//  - index_build: building the index from every history file, against
//    reading every file with the library (read_all_histories); index_size
//    against the history files' size;
//  - browser_first_rows: the history browser opened on a contact with
//    100,000 messages, to its first 50 rows made, against reading the newest
//    50 with the library alone (read_newest_50_library).
//
//   history_search [CONTACTS MESSAGES_PER_CONTACT]   (default 1,000 x 1,000)
//
// Files go to a fresh directory below $TMPDIR (or /tmp), removed at the end.
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "KivAlertPresenter.h"
#include "KivContactData.h"
#include "KivDataRoot.h"
#include "KivHistory.h"
#include "KivHistoryIndexer.h"
#include "KivHistorySearchIndex.h"
#include "KivHistoryStore.h"
#include "KivHistoryWindowController.h"
#include "KivLanguage.h"
#include "KivSearchDatabase.h"
#include "KivSearchText.h"
#include "KivSmilesSetController.h"
#include "bench_figures.h"
#include "imhistory.h"

namespace {

// Fills an account with synthetic histories, then times reading them, indexing them, searching
// them and opening a browser on a long one. The order in main matters: the history files must
// exist before the indexer runs, and searchFigures needs the finished database. browserFigures
// comes last because it adds another 100,000 messages, which would otherwise count in the size and
// scan figures. Texts and queries draw on the same vocabulary, so a query is expected to have
// hits. Errors are thrown as bench::Failure inside the work handed to bench::runMain.
constexpr int kResults = 50;
constexpr int kRuns = 7;
constexpr int kLongHistory = 100000;
const QString kAccount = QStringLiteral("ann@kiv.test");

// Drops the alert and never calls the answer callback, so nothing in the benchmark can wait on a
// user.
class NoAlerts : public KivAlertPresenter {
  public:
    void present(const KivAlert&, std::function<void(const KivAlertAnswer&)>) override {}
};

// Words of Cyrillic and Latin syllables: a vocabulary of a few thousand.
std::vector<QString> vocabulary() {
    const char* const syllables[] = {"при", "вет", "ко",  "ма",   "до",  "ро",  "на",  "ли",
                                     "сто", "ка",  "pro", "ject", "ma",  "ri",  "tel", "lo",
                                     "sun", "de",  "ва",  "ны",   "ger", "ста", "ем",  "ход"};
    std::vector<QString> words;
    // The fixed seed makes separate calls return the same list, so browserFigures and main write
    // texts from the same words.
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, std::size(syllables) - 1);
    std::uniform_int_distribution<int> length(2, 4);
    for (int i = 0; i < 4000; ++i) {
        QString word;
        // Decoding to QString makes later prefixes count characters, not UTF-8 bytes. The shortest
        // word is two syllables of two letters, so a six-letter query may be a whole shorter word.
        for (int s = length(random); s > 0; --s) word += QString::fromUtf8(syllables[pick(random)]);
        words.push_back(word);
    }
    return words;
}

void fillHistory(const QString& path, int count, int contact, const std::vector<QString>& words,
                 std::mt19937& random) {
    TImHistory* history = dovOpenHistory(path.toUtf8().constData());
    if (!history) throw bench::Failure("cannot create " + path.toStdString());
    std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
    std::uniform_int_distribution<int> length(4, 12);
    for (int i = 0; i < count; ++i) {
        QString text;
        for (int w = length(random); w > 0; --w) text += words[pick(random)] + QLatin1Char(' ');
        // Keeps the UTF-8 bytes alive until the append returns, because m.text only points into
        // them.
        const QByteArray bytes = text.toUtf8();
        TImMessage m{};
        m.text = const_cast<char*>(bytes.constData());
        m.background = -1;
        m.dir = TImDirection(i % 2);
        // Spread over years, each contact's in its own order.
        m.time = 1500000000 + time_t(i) * 600 + contact;
        if (dovAddToHistory(history, &m) < 0) throw bench::Failure("append failed");
    }
    dovCloseHistory(history);
}

// Every text of every history read with the library in steps, handed to `each`.
template <typename Each>
void readEveryText(const QString& accountPath, Each each) {
    QDirIterator it(accountPath, {"history.vtq"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        TImHistory* history = dovOpenHistory(path.toUtf8().constData());
        if (!history) throw bench::Failure("cannot open " + path.toStdString());
        // Steps of 2,000 bound the memory held at once: a history of 5,000 messages is read from
        // 0, 2000 and 4000.
        for (int from = 0; from < history->count; from += 2000) {
            TImMessage* messages = nullptr;
            const int read = dovReadFromHistory(history, from, 2000, &messages);
            // The message is freed right after this loop, so `each` must copy whatever it wants to
            // keep.
            for (int i = 0; i < read; ++i) each(path, messages[i]);
            // A negative result means a failed read: the loop above then hands over nothing and
            // the count to free becomes 0. main notices missing texts by comparing its total.
            dovFreeHistoryMessages(messages, std::max(read, 0));
        }
        dovCloseHistory(history);
    }
}

// The first 50 of a linear scan: every text folded and its words compared.
double linearScan(const QString& accountPath, const QString& query) {
    const QStringList words = KivSearchText::queryWords(query);
    const auto start = std::chrono::steady_clock::now();
    std::vector<time_t> newest;
    readEveryText(accountPath, [&](const QString&, const TImMessage& m) {
        if (!m.text) return;
        const QString text = QString::fromUtf8(m.text);
        const auto hits = KivSearchText::highlights(text, words);
        // A text matches only with at least as many highlights as the query has words, so one is
        // enough for a one-word query.
        if (hits.size() < words.size()) return;
        newest.push_back(m.time);
        // Trimming waits until 201 times are held and then cuts them to the 50 newest, so the
        // partition runs once per 151 further matches instead of on each one. std::greater puts
        // the largest times first; the default order would keep the oldest.
        if (newest.size() > 4 * kResults) {
            std::nth_element(newest.begin(), newest.begin() + kResults, newest.end(),
                             std::greater<>());
            newest.resize(kResults);
        }
    });
    if (newest.empty()) throw bench::Failure("the scan found nothing");
    return bench::secondsSince(start);
}

// Uses the same file name filter as readEveryText, so other files in the account directory, such
// as the index, are not counted.
qint64 historyFilesSize(const QString& accountPath) {
    qint64 size = 0;
    QDirIterator it(accountPath, {"history.vtq"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) size += QFileInfo(it.next()).size();
    return size;
}

void searchFigures(const QString& accountPath, const QString& databasePath,
                   const std::vector<QString>& words) {
    KivSearchDatabase database(databasePath);
    if (!database.openForReading()) throw bench::Failure("no index to search");
    // Prefixes of common words as typed: several words per length.
    const double scan = linearScan(accountPath, words[1].left(3));
    bench::print("search_linear_scan", scan * 1000, "ms", scan * 1000, "search_linear_scan");
    for (int letters : {1, 2, 3, 6}) {
        std::vector<double> runs;
        for (int w = 0; w < kRuns * 3; ++w) {
            // Steps of 131 pick positions 0, 131, 262 up to 2620 in the 4,000 words, so the 21
            // queries are spread out and each length uses the same words.
            const QString query = words[size_t(w * 131) % words.size()].left(letters);
            const auto start = std::chrono::steady_clock::now();
            const QList<KivSearchHit> hits = database.search(query, kResults);
            runs.push_back(bench::secondsSince(start));
            // Checked after the time is taken, so the check costs the figure nothing. With very
            // small sizes a vocabulary word may be in no text, and the run then stops here.
            if (hits.isEmpty()) throw bench::Failure("no hit for " + query.toStdString());
        }
        bench::print("search_" + std::to_string(letters) + "_letters", bench::median(runs) * 1000,
                     "ms", scan * 1000, "search_linear_scan");
    }
}

void browserFigures(const QString& root) {
    KivDataRoot dataRoot(root);
    const QStringList file = KivHistory::contactFile(kAccount, "long@kiv.test");
    const QString path = dataRoot.prepare(file);
    std::mt19937 random(3);
    // The library opens `path` and KivHistory takes `file`, so both sides of the comparison read
    // this one history.
    fillHistory(path, kLongHistory, 0, vocabulary(), random);

    std::vector<double> library, browser;
    // The language, smiles, contact and options are made once outside the loop, so their setup is
    // not part of the browser's time.
    KivLanguage language("english");
    KivSmilesSetController smiles;
    NoAlerts alerts;
    KivContactData contact;
    contact.setEmail("long@kiv.test");
    KivMessagesSettings options;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        TImHistory* history = dovOpenHistory(path.toUtf8().constData());
        TImMessage* messages = nullptr;
        const int read = dovReadBackwardFromHistory(history, kResults, &messages);
        dovFreeHistoryMessages(messages, std::max(read, 0));
        dovCloseHistory(history);
        library.push_back(bench::secondsSince(start));
        if (read != kResults) throw bench::Failure("library read failed");

        // The browser's time covers opening the history, building the controller and fetching the
        // text of 50 rows. `opened` is declared before the controller and so outlives it, and both
        // are destroyed after the time is taken.
        start = std::chrono::steady_clock::now();
        KivHistory opened(dataRoot, file);
        KivHistoryWindowController controller(contact, opened, "Ann", options, language, smiles,
                                              alerts);
        KivTableDataSource& rows = controller.dataSource(KivHistoryWindowController::AllMessages);
        // Summing the text lengths makes each row produce its text, and a zero sum shows that
        // nothing was displayed.
        qsizetype shown = 0;
        for (int i = 0; i < kResults && i < rows.rowCount(); ++i)
            shown +=
                rows.data(rows.index(i, 0), KivTableDataSource::BriefMessageRole).toString().size();
        browser.push_back(bench::secondsSince(start));
        if (shown == 0 || rows.rowCount() < kResults) throw bench::Failure("browser shows nothing");
    }
    bench::printPair("browser_first_rows", bench::median(browser) * 1000, "read_newest_50_library",
                     bench::median(library) * 1000, "ms");
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before QGuiApplication is constructed, which is when Qt loads its platform
    // plugin. Offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return bench::runMain("history_search", [&] {
        // A size that is not a whole number reads as 0 and is refused below.
        const int contacts = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
        const int perContact = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
        if (contacts <= 0 || perContact <= 0) throw bench::Failure("bad sizes");
        // Declared before the objects that use its files, so it is destroyed after them, and it
        // removes the directory when the work returns or throws.
        QTemporaryDir dir;
        if (!dir.isValid()) throw bench::Failure("no temporary directory");
        const QString root = dir.path() + "/Vtq";
        KivDataRoot dataRoot(root);
        const std::vector<QString> words = vocabulary();
        std::mt19937 random(11);
        for (int c = 0; c < contacts; ++c) {
            const QString contact = QStringLiteral("c%1@kiv.test").arg(c);
            fillHistory(dataRoot.prepare(KivHistory::contactFile(kAccount, contact)), perContact, c,
                        words, random);
        }
        const QString accountPath = dataRoot.path({KivDataRoot::escapeName(kAccount)});

        // Reading every file once with the library: the floor of any build.
        auto start = std::chrono::steady_clock::now();
        size_t texts = 0;
        readEveryText(accountPath,
                      [&](const QString&, const TImMessage& m) { texts += m.text != nullptr; });
        const double readAll = bench::secondsSince(start);
        // A failed or partial read would make the baseline too fast, so the total must be exact:
        // 1,000,000 texts by default. The casts keep the product out of int range limits.
        if (texts != size_t(contacts) * size_t(perContact)) throw bench::Failure("short read");

        KivHistoryStore store(dataRoot, kAccount);
        const QString databasePath =
            dataRoot.prepare({store.account(), KivHistorySearchIndex::fileName()});
        std::atomic<bool> stop{false};
        // Stays false unless the indexer reports success, so a build that ends without a report
        // also counts as failed.
        bool built = false;
        {
            // The indexer is destroyed before the clock is read, so its shutdown is part of the
            // build time and `built` is read only once it is gone. The signal is connected before
            // start so that no report is missed.
            KivHistoryIndexer indexer(store, databasePath, stop);
            QObject::connect(&indexer, &KivHistoryIndexer::ready, [&](bool ok) { built = ok; });
            start = std::chrono::steady_clock::now();
            indexer.start();
        }
        const double build = bench::secondsSince(start);
        if (!built) throw bench::Failure("index build failed");
        bench::printPair("index_build", build, "read_all_histories", readAll, "s");
        KivSearchDatabase sized(databasePath);
        const qint64 files = historyFilesSize(accountPath);
        bench::printPair(
            "index_size",
            double(QFileInfo(databasePath).size() + QFileInfo(databasePath + "-wal").size()) / 1e6,
            "history_files_size", double(files) / 1e6, "MB");

        searchFigures(accountPath, databasePath, words);
        browserFigures(root);
    });
}
