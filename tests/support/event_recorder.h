// An event callback for tests: records what the core delivers and lets the
// test wait for it; an optional rule decides whether each event is accepted.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "improto.h"

namespace kivtest {

struct RecordedEvent {
    TDovConnection* pcon;
    int code;
    uint32_t seq;
    uint32_t msg;
};

class EventRecorder {
  public:
    // Returns the callback's result for an event: 0 accepts, non-zero declines.
    using Rule = std::function<int(const RecordedEvent&)>;

    void attach(TDovConnection* pcon) { dovSetHandler(pcon, &EventRecorder::callback, this); }
    void setRule(Rule rule);
    static int callback(TDovConnection* pcon, int code, TDovPacket* pkt, void* data);

    // Waits until `count` events were accepted; false after timeoutMs.
    bool waitFor(size_t count, int timeoutMs = 5000);
    std::vector<RecordedEvent> accepted() const;
    // Every offer, accepted or declined.
    int offers() const;
    // Waits until `count` offers were made; false after timeoutMs.
    bool waitForOffers(int count, int timeoutMs = 5000);

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Rule rule_;
    std::vector<RecordedEvent> accepted_;
    int offers_ = 0;
};

}  // namespace kivtest
