// Holds the core's events back while the main thread has not yet taken in
// that a sign-in succeeded, so that the application never sees a session's
// first packets before the session itself.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class KivEventGate {
  public:
    void close();
    void open();
    // Waits until the gate is open, at most `limit`; false when it stayed shut.
    bool waitOpen(std::chrono::milliseconds limit);

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = true;
};
