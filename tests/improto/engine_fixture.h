// A connection object signed in against a scripted server, with a recording
// callback: the common ground of the engine and handshake tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine.h"
#include "event_recorder.h"
#include "improto.h"
#include "scripted_peer.h"
#include "session_script.h"

namespace kivtest {

// A packet code without a body layout: it decodes to nothing and is delivered.
constexpr uint32_t PLAIN_MSG = 0x1050;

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

}  // namespace kivtest
