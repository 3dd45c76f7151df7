/*
 * Formats diagnostic lines and passes them to the debug or error sink installed by
 * dovSetDiagnostics. The sinks and their data pointer are shared under one mutex, while an atomic
 * flag lets callers skip all work when no sink is set.
 */
#include "diag.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

struct Sinks {
    dov_diag_sink_t debugSink = nullptr;
    dov_diag_sink_t errorSink = nullptr;
    void* data = nullptr;
};

std::mutex sinksMutex;
Sinks sinks;
}  // namespace

std::atomic<bool> dov_diagnostics_on{false};

namespace {

void emit(bool isError, const char* fmt, va_list args) {
    if (!dov_diagnostics_on.load(std::memory_order_acquire)) return;
    Sinks current;
    {
        // The copy is taken under the lock and the sink called after it is released, so a sink may
        // itself log or call dovSetDiagnostics without deadlocking.
        std::lock_guard<std::mutex> lock(sinksMutex);
        current = sinks;
    }
    dov_diag_sink_t sink = isError ? current.errorSink : current.debugSink;
    if (sink == nullptr) return;
    char line[1024];
    // A long line is cut short; one that cannot be formatted is dropped.
    if (vsnprintf(line, sizeof line, fmt, args) < 0) return;
    sink(current.data, line);
}

}  // namespace

void dovSetDiagnostics(dov_diag_sink_t debugSink, dov_diag_sink_t errorSink, void* data) {
    std::lock_guard<std::mutex> lock(sinksMutex);
    sinks = Sinks{debugSink, errorSink, data};
    dov_diagnostics_on.store(debugSink != nullptr || errorSink != nullptr,
                             std::memory_order_release);
}

void dov_debug_line(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    emit(false, fmt, args);
    va_end(args);
}

void error(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    emit(true, fmt, args);
    va_end(args);
}
