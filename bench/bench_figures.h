// What every benchmark shares: repeated runs of a measurement, their median,
// the figure line bench/run reads, and failing without a figure.
//   BENCH <name> <value> <unit> ratio=<value/baseline> baseline=<baseline name>
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// Thrown by a measurement whose setup or run failed; main() reports it and
// exits non-zero, and no figure of that measurement is printed.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline double median(std::vector<double> values) {
    if (values.empty()) throw Failure("no runs to take the median of");
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `work` (which does `units` of work per call) over and over until one
// run lasts at least `minimum` seconds: the number of units that takes.
inline size_t unitsForDuration(size_t units, double minimum,
                               const std::function<double(size_t)>& work) {
    for (;;) {
        const double took = work(units);
        if (took >= minimum) return units;
        const double factor = took > 0 ? minimum / took * 1.2 : 10;
        units = static_cast<size_t>(static_cast<double>(units) * std::clamp(factor, 1.5, 100.0));
    }
}

inline void print(const std::string& name, double value, const std::string& unit, double baseline,
                  const std::string& baselineName) {
    if (!(value > 0) || !(baseline > 0)) throw Failure(name + ": no measurable figure");
    if (std::printf("BENCH %s %.3f %s ratio=%.3f baseline=%s\n", name.c_str(), value, unit.c_str(),
                    value / baseline, baselineName.c_str()) < 0 ||
        std::fflush(stdout) != 0)
        throw Failure(name + ": the figure could not be written");
}

// The baseline's line, then the figure's.
inline void printPair(const std::string& name, double value, const std::string& baselineName,
                      double baseline, const std::string& unit) {
    print(baselineName, baseline, unit, baseline, baselineName);
    print(name, value, unit, baseline, baselineName);
}

// Runs the benchmark's body; a Failure (or any other exception) ends the
// process with its text on stderr and status 1.
inline int runMain(const char* program, const std::function<void()>& body) {
    try {
        body();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 1;
    }
}

}  // namespace bench
