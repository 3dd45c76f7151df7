// Showing conversations:
//  - open_newest_50: a conversation opened on a history of 1,000,000 stored
//    messages, from creating its history and controller to the newest 50 laid
//    out in the view, against reading those 50 with the history library alone
//    (open_read_50_library) in the same run;
//  - append_rich: main-thread time per incoming rich message (RTF read,
//    background, a smiley, links, layout) appended to an open view of 1,000
//    messages, against the same with plain text (append_plain); the slowest
//    1% of rich appends (append_rich_p99) beside the plain median.
//
//   conversation_display [MESSAGES]      (default 1,000,000)
//
// Files go to a fresh directory below $TMPDIR (or /tmp), removed at the end.
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>
#include <charconv>
#include <cstring>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "KivContactData.h"
#include "KivDataRoot.h"
#include "KivHistory.h"
#include "KivLanguage.h"
#include "KivMessageWindowContentController.h"
#include "KivRtfReader.h"
#include "KivRtfWriter.h"
#include "KivSettings.h"
#include "KivSmilesSetController.h"
#include "bench_figures.h"
#include "imhistory.h"

namespace {

constexpr int kNewest = 50;
constexpr int kAppends = 1000;
constexpr int kRuns = 7;
const QString kAccount = QStringLiteral("ann@kiv.test");
const QString kContact = QStringLiteral("bob@kiv.test");

QByteArray richRtf(int n) {
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(120, 40, 160));
    cursor.insertText(QStringLiteral("Message %1 ").arg(n), bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    cursor.insertText(QStringLiteral("with a smiley <SMILE>id=200 alt=':Ангелочек:'</SMILE> and "
                                     "a link https://kiv.test/page/%1 to follow")
                          .arg(n),
                      italic);
    return KivRtfWriter::write(document);
}

// A history of `count` messages: plain texts, one in ten rich with a colour.
void fillHistory(const QString& path, int count) {
    TImHistory* history = dovOpenHistory(path.toUtf8().constData());
    if (!history) throw bench::Failure("cannot create " + path.toStdString());
    const QByteArray rtf = richRtf(0);
    const QByteArray text =
        QStringLiteral("A stored message with some words in it, number ").toUtf8();
    for (int i = 0; i < count; ++i) {
        TImMessage m{};
        const QByteArray numbered = text + QByteArray::number(i);
        const bool rich = i % 10 == 0;
        m.text = rich ? nullptr : const_cast<char*>(numbered.constData());
        m.rtf = rich ? const_cast<char*>(rtf.constData()) : nullptr;
        m.flags = rich ? 0x80 : 0;
        m.background = rich ? 0x00E6F5FF : -1;
        m.dir = TImDirection(i % 2);
        m.time = time_t(1600000000 + i);
        if (dovAddToHistory(history, &m) < 0) {
            dovCloseHistory(history);
            throw bench::Failure("cannot append to " + path.toStdString());
        }
    }
    dovCloseHistory(history);
}

struct World {
    QTemporaryDir dir;
    KivDataRoot root{dir.path() + "/Vtq"};
    KivSmilesSetController smiles;
    KivLanguage language;
    KivContactData contact;
    std::unique_ptr<KivSettings> accountData;

    World() {
        if (!dir.isValid()) throw bench::Failure("no temporary directory");
        contact.setEmail(kContact);
        contact.setAlias("Bob");
        accountData = std::make_unique<KivSettings>(root, KivSettings::accountFile(kAccount));
    }
};

// Lays the document out at a window's width, as a view does before showing
// it. A view sets the width only when it is resized: setting it lays the
// whole document out again.
double layOut(QTextDocument& document) {
    if (document.textWidth() != 600) document.setTextWidth(600);
    return document.size().height();
}

void openNewest(World& world, int messages) {
    const QStringList file = KivHistory::contactFile(kAccount, kContact);
    const QString path = world.root.prepare(file);
    if (path.isEmpty()) throw bench::Failure("cannot prepare the history directory");
    fillHistory(path, messages);

    std::vector<double> library, shown;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        TImHistory* history = dovOpenHistory(path.toUtf8().constData());
        TImMessage* records = nullptr;
        const int read = history ? dovReadBackwardFromHistory(history, kNewest, &records) : -1;
        dovFreeHistoryMessages(records, std::max(read, 0));
        if (history) dovCloseHistory(history);
        library.push_back(bench::secondsSince(start));
        if (read != kNewest) throw bench::Failure("the library read no 50 messages");

        start = std::chrono::steady_clock::now();
        KivHistory facade(world.root, file);
        KivMessagesSettings options;
        options.msLoadHistoryMessagesCount = kNewest;
        KivMessageWindowContentController conversation(world.contact, facade, world.smiles,
                                                       world.language, *world.accountData, options);
        conversation.loadLastMessagesToHistoryWindow();
        const double height = layOut(*conversation.conversationDocument());
        shown.push_back(bench::secondsSince(start));
        if (conversation.conversationDocument()->blockCount() < 3 * kNewest || !(height > 0))
            throw bench::Failure("the conversation did not show 50 messages");
    }
    bench::printPair("open_newest_50", bench::median(shown) * 1e3, "open_read_50_library",
                     bench::median(library) * 1e3, "ms");
}

// Main-thread time of each of kAppends incoming messages.
std::vector<double> appendTimes(World& world, bool rich) {
    KivHistory history(world.root, {kAccount, "appends-" + QString::number(rich), "history.vtq"});
    KivMessagesSettings options;
    options.msLoadHistoryInMessageWindow = false;
    KivMessageWindowContentController conversation(world.contact, history, world.smiles,
                                                   world.language, *world.accountData, options);
    conversation.setHidden(false);
    std::vector<QByteArray> rtfs;
    for (int i = 0; i < kAppends; ++i) rtfs.push_back(richRtf(i));
    const QString text = QStringLiteral("Message with a link https://kiv.test/page and words");
    std::vector<double> times;
    times.reserve(kAppends);
    for (int i = 0; i < kAppends; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (rich) {
            QTextDocument body;
            KivRtfReader().read(rtfs[size_t(i)], &body);
            conversation.updateHistory(body.toPlainText(), &body, 0x80, 0, QColor(255, 245, 230),
                                       {}, true);
        } else {
            conversation.updateHistory(text, nullptr, 0, 0, {}, {}, true);
        }
        layOut(*conversation.conversationDocument());
        times.push_back(bench::secondsSince(start));
    }
    return times;
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * fraction))];
}

void appends(World& world) {
    const std::vector<double> plain = appendTimes(world, false);
    const std::vector<double> rich = appendTimes(world, true);
    bench::printPair("append_rich", bench::median(rich) * 1e3, "append_plain",
                     bench::median(plain) * 1e3, "ms/message");
    bench::print("append_rich_p99", percentile(rich, 0.99) * 1e3, "ms/message",
                 bench::median(plain) * 1e3, "append_plain");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int messages = 1000000;
    if (argc > 1) {
        const char* end = argv[1] + std::strlen(argv[1]);
        if (std::from_chars(argv[1], end, messages).ptr != end) messages = 0;
    }
    return bench::runMain("conversation_display", [&] {
        if (messages < kNewest) throw bench::Failure("need at least 50 messages");
        World world;
        openNewest(world, messages);
        appends(world);
    });
}
