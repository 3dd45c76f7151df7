// The core's two diagnostic sinks: debug lines and error lines. Both discard
// by default; an application routes them to its log. The core never passes a
// password, a proxy credential or message text to them.
#pragma once

using dov_diag_sink_t = void (*)(void* data, const char* line);

// Installs the sinks (NULL discards). Safe to call from any thread.
void dovSetDiagnostics(dov_diag_sink_t debugSink, dov_diag_sink_t errorSink, void* data);
