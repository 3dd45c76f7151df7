// Waiting inside the running event loop of a test: queued calls, timers and
// sockets go on while the test waits for a condition, up to a time limit.
#pragma once

#include <chrono>
#include <functional>

namespace kivtest {

// True as soon as `condition` holds, false when `limit` passed first.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// Lets the event loop run for `duration` (for "nothing happens" checks).
void processEventsFor(std::chrono::milliseconds duration);

}  // namespace kivtest
