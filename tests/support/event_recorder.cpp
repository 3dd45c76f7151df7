/*
 * Collects the events a connection's handler is given and lets a test thread block until enough
 * have come. callback() counts the offer, asks the rule, stores the event if the answer is 0 and
 * wakes the waiters. mutex_ guards the rule, the counter and the list.
 */
#include "event_recorder.h"

#include <chrono>

namespace kivtest {

void EventRecorder::setRule(Rule rule) {
    std::lock_guard<std::mutex> lock(mutex_);
    rule_ = std::move(rule);
}

int EventRecorder::callback(TDovConnection* pcon, int code, TDovPacket* pkt, void* data) {
    auto* self = static_cast<EventRecorder*>(data);
    const RecordedEvent event{pcon, code, pkt->seq, pkt->msg};
    Rule rule;
    {
        std::lock_guard<std::mutex> lock(self->mutex_);
        ++self->offers_;
        // A copy, so setRule() can replace the rule while this call is still running the old one.
        rule = self->rule_;
    }
    // The rule runs unlocked: it may block or call back into the core.
    const int result = rule ? rule(event) : 0;
    {
        std::lock_guard<std::mutex> lock(self->mutex_);
        if (result == 0) self->accepted_.push_back(event);
    }
    // Declined events notify too, because waitForOffers() counts them.
    self->changed_.notify_all();
    return result;
}

bool EventRecorder::waitFor(size_t count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return accepted_.size() >= count; });
}

std::vector<RecordedEvent> EventRecorder::accepted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return accepted_;
}

bool EventRecorder::waitForOffers(int count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return offers_ >= count; });
}

int EventRecorder::offers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return offers_;
}

}  // namespace kivtest
