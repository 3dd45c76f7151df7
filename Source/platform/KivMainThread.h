// The one way work crosses to the main thread: the core's event thread and
// the workers hand plain copies over with these calls, and model code checks
// that it runs there.
#pragma once

#include <chrono>
#include <functional>

// Queues `fn` on the main thread's event loop and returns at once.
void postToMain(std::function<void()> fn);

// Runs `fn` on the main thread and waits for it; calls it directly when
// already there (a blocking queued call would deadlock). Waits at most
// `limit`: returns false, and `fn` never runs, when the main loop did not take
// it in time (it is stopping or stuck).
bool runOnMain(std::function<void()> fn,
               std::chrono::milliseconds limit = std::chrono::seconds(30));

bool isMainThread();

// Model-changing entry points call this first. A call from another thread is
// a programming error: reported, and fatal when KIV_STRICT_THREADS is set (the
// tests set it).
void assertMainThread();
