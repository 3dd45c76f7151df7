// A connection object signed in against a scripted server, with a recording
// callback: the common ground of the engine and handshake tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "engine.h"
#include "event_queue.h"
#include "event_recorder.h"
#include "improto.h"
#include "scripted_peer.h"
#include "session_script.h"

namespace kivtest {

// A packet code without a body layout: it decodes to nothing and is delivered.
constexpr uint32_t PLAIN_MSG = 0x1050;

// Waits until `condition` holds (state of the core that no callback
// announces), looking every millisecond; false after limitMs.
template <typename Condition>
bool eventually(Condition condition, int limitMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class SignedInTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pcon = dovInit("127.0.0.1", peer.port(), PROXY_TYPE_NONE, nullptr);
        ASSERT_NE(pcon, nullptr);
        recorder.attach(pcon);
        ASSERT_EQ(signIn(pcon, peer, pingPeriod()), DOV_OK);
    }
    void TearDown() override {
        if (pcon != nullptr) {
            EXPECT_EQ(dovFree(pcon), DOV_OK);
        }
        EXPECT_EQ(dovShutdown(), DOV_OK);
    }
    virtual uint32_t pingPeriod() const { return 30; }

    // True when no further event was accepted within the given time.
    bool staysAt(size_t count, int ms = 200) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return recorder.accepted().size() == count;
    }

    ScriptedPeer peer;
    EventRecorder recorder;
    TDovConnection* pcon = nullptr;
};

// Holds the event thread inside a recorder's callback until release() (at most
// five seconds), so that other events queue up behind it.
class CallbackGate {
  public:
    explicit CallbackGate(EventRecorder& recorder) {
        recorder.setRule([this](const RecordedEvent&) {
            entered_.set_value();
            released_.wait_for(std::chrono::seconds(5));
            return 0;
        });
    }
    // True once the event thread is inside the callback, within five seconds.
    bool waitEntered() {
        return entered_.get_future().wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    }
    void release() { release_.set_value(); }

  private:
    std::promise<void> entered_;
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
};

}  // namespace kivtest
