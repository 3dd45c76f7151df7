// The secret library talks to the session bus through GIO, whose shared
// session connection raises SIGTERM in the process when the bus goes away.
// A client must outlive its session bus (it falls back to its own file), so
// the shared connection is taken once and told not to do that.
#pragma once

// Call on the main thread before the first secret-store request. Does nothing
// when no session bus can be reached.
void keepGioSessionBusFromEndingTheProcess();
