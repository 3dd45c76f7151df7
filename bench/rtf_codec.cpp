// Reading and writing a 4 KiB formatted message as RTF, against Qt's own HTML
// import and export of the same document in the same run; a 64 KiB message
// with many runs shows that the cost grows with the size and not faster.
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

// A chat message with a bit of everything: Cyrillic and Latin text, bold,
// italic, colours, sizes, links and paragraphs, grown until its RTF has rtfBytes.
void buildMessage(QTextDocument& document, qsizetype rtfBytes) {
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
    for (int line = 0; KivRtfWriter::write(document).size() < rtfBytes; ++line) {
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

    explicit Message(qsizetype rtfBytes) {
        buildMessage(document, rtfBytes);
        rtf = KivRtfWriter::write(document);
        html = document.toHtml();
    }
};

const Message& message(qsizetype rtfBytes) {
    static const Message small(4096);
    static const Message large(65536);
    return rtfBytes <= small.rtf.size() ? small : large;
}

void BM_html_import(benchmark::State& state) {
    const QString& html = message(state.range(0)).html;
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(html);
        benchmark::DoNotOptimize(document.characterCount());
    }
}
BENCHMARK(BM_html_import)
    ->Arg(4096)
    ->Arg(65536)
    ->MinTime(0.25)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_rtf_read(benchmark::State& state) {
    const QByteArray& rtf = message(state.range(0)).rtf;
    const KivRtfReader reader;
    for (auto _ : state) {
        QTextDocument document;
        if (reader.read(rtf, &document) != KivRtfReadStatus::Ok) state.SkipWithError("not read");
        benchmark::DoNotOptimize(document.characterCount());
    }
}
BENCHMARK(BM_rtf_read)
    ->Arg(4096)
    ->Arg(65536)
    ->MinTime(0.25)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_html_export(benchmark::State& state) {
    const QTextDocument& document = message(state.range(0)).document;
    for (auto _ : state) benchmark::DoNotOptimize(document.toHtml());
}
BENCHMARK(BM_html_export)
    ->Arg(4096)
    ->Arg(65536)
    ->MinTime(0.25)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_rtf_write(benchmark::State& state) {
    const QTextDocument& document = message(state.range(0)).document;
    for (auto _ : state) benchmark::DoNotOptimize(KivRtfWriter::write(document));
}
BENCHMARK(BM_rtf_write)
    ->Arg(4096)
    ->Arg(65536)
    ->MinTime(0.25)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Keeps the median real time per iteration, in microseconds, of every
// benchmark (five runs of a quarter second or more each). Plain text: a coloured line
// would hide a figure line from bench/run.
class TimeKeeper : public benchmark::ConsoleReporter {
  public:
    TimeKeeper() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate ||
                run.aggregate_name != "median")
                continue;
            const double perSecond = benchmark::GetTimeUnitMultiplier(run.time_unit);
            times[run.run_name.function_name + "/" + run.run_name.args] =
                run.GetAdjustedRealTime() / perSecond * 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Prints name against baseline for the message of the given size ("4096" or "65536").
bool printRatio(const TimeKeeper& keeper, const std::string& name, const std::string& baseline,
                const std::string& size) {
    const auto value = keeper.times.find("BM_" + name + "/" + size);
    const auto base = keeper.times.find("BM_" + baseline + "/" + size);
    if (value == keeper.times.end() || base == keeper.times.end() || base->second <= 0) {
        return false;
    }
    const std::string suffix = size == "4096" ? "_4k" : "_64k";
    printf("BENCH %s%s %.2f us ratio=%.3f baseline=%s%s\n", name.c_str(), suffix.c_str(),
           value->second, value->second / base->second, baseline.c_str(), suffix.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    bool ok = true;
    for (const std::string size : {"4096", "65536"}) {
        ok = printRatio(keeper, "html_import", "html_import", size) &&
             printRatio(keeper, "rtf_read", "html_import", size) &&
             printRatio(keeper, "html_export", "html_export", size) &&
             printRatio(keeper, "rtf_write", "html_export", size) && ok;
    }
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
