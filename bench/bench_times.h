// A reporter that keeps the real time per iteration, in microseconds, of
// every benchmark that ran without an error, so that main() can print the
// figure lines and their ratios against a baseline of the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class TimesReporter : public benchmark::ConsoleReporter {
  public:
    TimesReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred)
                microseconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() *
                    benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    // The time of `name`, or 0 when it failed or did not run.
    double of(const std::string& name) const {
        auto it = microseconds.find(name);
        return it == microseconds.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> microseconds;
};

}  // namespace bench
