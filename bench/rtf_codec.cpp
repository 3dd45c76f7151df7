// Reading and writing a 4 KiB formatted message as RTF, against Qt's own HTML
// import and export of the same document in the same run.
#include "KivRtfReader.h"
#include "KivRtfWriter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr qsizetype kMessageRtfBytes = 4096;

// A chat message with a bit of everything: Cyrillic and Latin text, bold,
// italic, colours, sizes, links and paragraphs, grown until its RTF is 4 KiB.
void buildMessage(QTextDocument& document) {
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red;
    red.setForeground(QColor(200, 20, 20));
    red.setFontItalic(true);
    QTextCharFormat marked;
    marked.setBackground(QColor(255, 255, 0));
    marked.setFontPointSize(14);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("http://example.com/photos/album?id=42");
    link.setFontUnderline(true);

    QTextCursor cursor(&document);
    for (int line = 0; KivRtfWriter::write(document).size() < kMessageRtfBytes; ++line) {
        if (line > 0) cursor.insertBlock();
        cursor.insertText("Привет! Как дела? ", plain);
        cursor.insertText("Сегодня встречаемся ", bold);
        cursor.insertText("в семь вечера", red);
        cursor.insertText(", see you there ", plain);
        cursor.insertText("photos", link);
        cursor.insertText(" — важно!", marked);
    }
}

struct Message {
    QTextDocument document;
    QByteArray rtf;
    QString html;

    Message() {
        buildMessage(document);
        rtf = KivRtfWriter::write(document);
        html = document.toHtml();
    }
};

const Message& message() {
    static const Message m;
    return m;
}

void BM_html_import(benchmark::State& state) {
    const QString& html = message().html;
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(html);
        benchmark::DoNotOptimize(document.characterCount());
    }
}
BENCHMARK(BM_html_import);

void BM_rtf_read(benchmark::State& state) {
    const QByteArray& rtf = message().rtf;
    const KivRtfReader reader;
    for (auto _ : state) {
        QTextDocument document;
        if (reader.read(rtf, &document) != KivRtfReadStatus::Ok) state.SkipWithError("not read");
        benchmark::DoNotOptimize(document.characterCount());
    }
}
BENCHMARK(BM_rtf_read);

void BM_html_export(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(message().document.toHtml());
}
BENCHMARK(BM_html_export);

void BM_rtf_write(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(KivRtfWriter::write(message().document));
}
BENCHMARK(BM_rtf_write);

// Keeps the real time per iteration, in microseconds, of every run.
class TimeKeeper : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const double perSecond = benchmark::GetTimeUnitMultiplier(run.time_unit);
            times[run.benchmark_name()] = run.GetAdjustedRealTime() / perSecond * 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

bool printRatio(const TimeKeeper& keeper, const std::string& name, const std::string& baseline) {
    const auto value = keeper.times.find("BM_" + name);
    const auto base = keeper.times.find("BM_" + baseline);
    if (value == keeper.times.end() || base == keeper.times.end() || base->second <= 0) {
        return false;
    }
    printf("BENCH %s %.2f us ratio=%.3f baseline=%s\n", name.c_str(), value->second,
           value->second / base->second, baseline.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    printf("message: %lld bytes of RTF, %lld bytes of HTML, %d characters\n",
           static_cast<long long>(message().rtf.size()),
           static_cast<long long>(message().html.toUtf8().size()),
           message().document.characterCount());
    TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    const bool ok = printRatio(keeper, "html_import", "html_import") &&
                    printRatio(keeper, "rtf_read", "html_import") &&
                    printRatio(keeper, "html_export", "html_export") &&
                    printRatio(keeper, "rtf_write", "html_export");
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
