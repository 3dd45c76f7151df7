// The core's two diagnostic sinks. Both discard by default; an application
// routes them to its log with dovSetDiagnostics. Never pass a password, a proxy
// credential or message text to them.
#pragma once

#include <atomic>

using dov_diag_sink_t = void (*)(void* data, const char* line);

// Installs the sinks (NULL discards). Safe to call from any thread.
void dovSetDiagnostics(dov_diag_sink_t debugSink, dov_diag_sink_t errorSink, void* data);

// True while a sink is installed; read without a lock on every diagnostic.
extern std::atomic<bool> dov_diagnostics_on;

void dov_debug_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A debug line is formatted, and its arguments are evaluated, only while a
// sink listens: the I/O thread writes several per packet.
#define debug(...) \
    (dov_diagnostics_on.load(std::memory_order_relaxed) ? dov_debug_line(__VA_ARGS__) : void())
void error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
