// Turns the core's events into plain records on its event thread and hands
// them to the probe's main thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "improto.h"

namespace probe {

struct ProbeEvent {
    int code = 0;  // 0, or the core's negative error code
    uint32_t msg = 0;
    uint32_t seq = 0;
    uint32_t status = 0;  // delivery status, for delivery reports
    std::string kind;
    // An object from the start, so that a default event's JSON line is one too.
    nlohmann::json fields = nlohmann::json::object();
    std::string text;
};

// What one packet says, as zero or more events (the contact list gives one
// per group and contact after a summary). Message text is included only when
// `showText` is set; otherwise only its length.
std::vector<ProbeEvent> describe(int code, const TDovPacket* pkt, bool showText = false);

class EventFeed {
  public:
    explicit EventFeed(bool showText = false) : show_text_(showText) {}

    // The core's callback; `data` is the feed.
    static int callback(TDovConnection* pcon, int code, TDovPacket* pkt, void* data);

    // The next event, or nullopt when none came before the deadline.
    std::optional<ProbeEvent> next(std::chrono::steady_clock::time_point deadline);

  private:
    const bool show_text_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<ProbeEvent> events_;
};

// Wire status word as a word for people.
std::string status_name(uint32_t status, const char* uri);
// The same with the number beside it: "away (status 0x2)".
std::string status_words(uint32_t status, const char* uri);
// A delivery report's status for people: "delivered (status 0x0)".
std::string delivery_words(uint32_t status);

}  // namespace probe
