// The client from its start to a shown list of 10,000 contacts, signed in to
// the stand-in, and its resident memory then; against a minimal Qt Widgets
// window (start to shown, and its resident memory) measured in the same run.
// The memory a contact costs is the difference to the same client showing a
// list of 100. Each run is a child process of its own, offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <string>
#include <vector>

#include "KivApplicationController.h"
#include "KivLoginWindow.h"
#include "KivMainWindow.h"
#include "bench_figures.h"
#include "e2e_support.h"

namespace {

// Runs its own executable again for each measurement, with the first argument choosing the role;
// without a mode word it is the parent, which sets up one server per list size and the password
// file. A successful child prints one line of three numbers, which runChild turns into Figures,
// and the parent reports medians over the rounds. The login and password in world() must match
// what the client is given, and the servers and temporary directory must outlive the last child.
constexpr int kContacts = 10000;
constexpr int kSmallList = 100;
// Both list sizes use the same groups, so the two clients differ in contacts only: 500 per group
// in the large list, 5 in the small one.
constexpr int kGroups = 20;
constexpr int kRuns = 5;

double residentKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) throw bench::Failure("no /proc/self/status");
    for (const QByteArray& line : status.readAll().split('\n')) {
        // For a line such as "VmRSS:   51200 kB", dropping the six-character label and trimming
        // leaves the number as the first word, here 51200.
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    throw bench::Failure("no VmRSS");
}

std::string world(int contacts) {
    std::string json = R"({"ping_period": 30, "accounts": [{"login": "bench@quorla.test",
        "password": "bench-password", "nickname": "Bench", "groups": [)";
    for (int g = 0; g < kGroups; ++g)
        json += (g ? "," : "") + std::string(R"({"name": "Group )") + std::to_string(g) + "\"}";
    json += R"(], "contacts": [)";
    for (int c = 0; c < contacts; ++c) {
        // The comma goes before each entry but the first, which keeps the JSON valid. Contact 25
        // gets group 5, from 25 % 20.
        json += (c ? "," : "") + std::string(R"({"email": "person)") + std::to_string(c) +
                R"(@quorla.test", "nick": "Person )" + std::to_string(c) + R"(", "group": )" +
                std::to_string(c % kGroups) + "}";
    }
    return json + "]}]}";
}

// Child: a minimal window, created and painted.
int runBaseline(int argc, char** argv) {
    // Started before QApplication is built, so that cost counts here as it does in runClient.
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QLabel window("Kiv");
    window.resize(360, 620);
    window.show();
    // repaint() paints at once, where update() would only queue it, so the time printed below
    // includes the painting.
    window.repaint();
    QApplication::processEvents();
    // The zero holds the place of the after-sign-in time, since runChild insists on three words.
    std::printf("%.3f 0 %.0f\n", clock.nsecsElapsed() / 1e6, residentKiB());
    return 0;
}

// Child: the client signs in and shows the list; prints the milliseconds
// from start to shown, from the sign-in's end to shown, and resident KiB.
int runClient(int argc, char** argv, int port, const QString& passwordFile, int groups) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    KivCommandLine options;
    options.dataRoot = dir.path();
    options.server = {"127.0.0.1", port};
    options.login = "bench@quorla.test";
    options.passwordFile = passwordFile;
    KivApplicationController controller(options, std::chrono::milliseconds(50));
    // Stays negative until a sign-in succeeds, so the list handler can reject a list that arrives
    // without one.
    qint64 signedIn = -1;
    QObject::connect(&controller.sharedConnection(), &KivConnection::connectFinished, &app,
                     [&](int result) {
                         if (result == 0) signedIn = clock.nsecsElapsed();
                     });
    QObject::connect(
        &controller.sharedContactsContainer(), &KivContactListController::listLoaded, &app, [&] {
            QTreeView& view = controller.mainWindow().contactView();
            view.viewport()->repaint();
            QApplication::processEvents();
            const qint64 shown = clock.nsecsElapsed();
            // The top-level rows are the groups, so 20 are expected. A mismatch ends the child
            // with code 1, and runChild puts the stderr text in its Failure.
            if (signedIn < 0 || view.model()->rowCount() != groups) {
                std::fprintf(stderr, "the list is not what was sent\n");
                QApplication::exit(1);
                return;
            }
            std::printf("%.3f %.3f %.0f\n", shown / 1e6, (shown - signedIn) / 1e6, residentKiB());
            // stdout is fully buffered when it is a pipe; flushing sends the line before teardown
            // begins.
            std::fflush(stdout);
            QApplication::exit(0);
        });
    // Comes after both connects, so neither signal can be missed.
    controller.applicationDidFinishLaunching();
    return QApplication::exec();
}

struct Figures {
    double startMs = 0, afterSignInMs = 0, residentKiB = 0;
};

Figures runChild(const QStringList& arguments) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // False covers a child that never started as well as one still running after two minutes, and
    // the exit code is read only once the child has finished. QProcess kills a running child when
    // it is destroyed.
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        throw bench::Failure("child failed: " + child.readAllStandardError().toStdString());
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != 3) throw bench::Failure("child printed no figures");
    return {words[0].toDouble(), words[1].toDouble(), words[2].toDouble()};
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before an application object exists; the children inherit it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const QString mode = argc > 1 ? QString(argv[1]) : QString();
    if (mode == "baseline") return runBaseline(argc, argv);
    if (mode == "client" && argc > 4)
        return runClient(argc, argv, QString(argv[2]).toInt(), argv[3], QString(argv[4]).toInt());

    return bench::runMain("startup_contact_list", [&] {
        QCoreApplication app(argc, argv);
        e2e::DevServer server(world(kContacts), "off");
        e2e::DevServer small(world(kSmallList), "off");
        QTemporaryDir dir;
        const QString passwordFile = dir.filePath("password");
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly)) throw bench::Failure("no password file");
        file.write("bench-password\n");
        // Closing flushes the password out of QFile's buffer before a child opens the file.
        file.close();

        std::vector<double> baseStart, baseRss, start, afterSignIn, rss, smallRss;
        for (int run = 0; run < kRuns; ++run) {
            // Each round runs one child of each kind in turn, so a drift in the machine's load
            // falls on all three series.
            const Figures base = runChild({"baseline"});
            baseStart.push_back(base.startMs);
            baseRss.push_back(base.residentKiB);
            const QString groups = QString::number(kGroups);
            const Figures client =
                runChild({"client", QString::number(server.port()), passwordFile, groups});
            smallRss.push_back(
                runChild({"client", QString::number(small.port()), passwordFile, groups})
                    .residentKiB);
            start.push_back(client.startMs);
            afterSignIn.push_back(client.afterSignInMs);
            rss.push_back(client.residentKiB);
        }
        const double baselineMs = bench::median(baseStart);
        const double baselineKiB = bench::median(baseRss);
        bench::printPair("startup_to_10000_contacts_shown", bench::median(start),
                         "minimal_window_shown", baselineMs, "ms");
        bench::print("list_shown_after_sign_in_10000_contacts", bench::median(afterSignIn), "ms",
                     baselineMs, "minimal_window_shown");
        bench::printPair("resident_memory_10000_contacts", bench::median(rss) / 1024,
                         "minimal_window_resident_memory", baselineKiB / 1024, "MiB");
        // Per contact: the 10,000-contact client less the 100-contact one; its
        // baseline the minimal window's whole memory spread over as many.
        const double perContact =
            (bench::median(rss) - bench::median(smallRss)) * 1024 / (kContacts - kSmallList);
        // Both figures are turned from KiB into bytes and spread over 9,900 contacts: a median
        // difference of 9,900 KiB prints as 1,024 B. Memory that both clients use alike cancels
        // out.
        bench::print("memory_per_contact", perContact, "B",
                     baselineKiB * 1024 / (kContacts - kSmallList),
                     "minimal_window_resident_memory_per_contact");
    });
}
