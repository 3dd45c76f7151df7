// The core's diagnostic lines, for its two sinks (dov_diagnostics.h). Never
// pass a password, a proxy credential or message text to them.
#pragma once

#include <atomic>

#include "dov_diagnostics.h"

// True while a sink is installed; read without a lock on every diagnostic.
extern std::atomic<bool> dov_diagnostics_on;

void dov_debug_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A debug line is formatted, and its arguments are evaluated, only while a
// sink listens: the I/O thread writes several per packet.
#define debug(...) \
    (dov_diagnostics_on.load(std::memory_order_relaxed) ? dov_debug_line(__VA_ARGS__) : void())
void error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
