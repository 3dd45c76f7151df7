// Dispatch by the event thread: declined events, connections without a
// callback, freeing while a callback runs, pings.
#include <sys/resource.h>

#include <atomic>
#include <future>

#include "engine_fixture.h"

namespace kivtest {
namespace {

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A callback that declines everything leaves the event thread asleep; once a
// later event is accepted, the declined ones follow it.
TEST_F(SignedInTest, DeclinedEventsWaitWithoutSpinningAndFollowALaterOne) {
    std::atomic<bool> ready{false};
    recorder.setRule([&](const RecordedEvent&) { return ready ? 0 : 1; });
    ASSERT_TRUE(peer.send(framePacket(PLAIN_MSG, 1) + framePacket(PLAIN_MSG, 2)));
    ASSERT_TRUE(recorder.waitForOffers(2));
    ASSERT_EQ(recorder.offers(), 2);

    // Two seconds of watching: the event thread must not spin on the declined events.
    const double cpuBefore = processCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LT(processCpuSeconds() - cpuBefore, 0.2);
    EXPECT_EQ(recorder.offers(), 2);

    ready = true;
    ASSERT_TRUE(peer.send(framePacket(PLAIN_MSG, 3)));
    ASSERT_TRUE(recorder.waitFor(3));
    const std::vector<RecordedEvent> got = recorder.accepted();
    EXPECT_EQ(got[0].seq, 3u);
    EXPECT_EQ(got[1].seq, 1u);
    EXPECT_EQ(got[2].seq, 2u);
}

// An event for a connection without a callback is dropped as handled.
TEST_F(SignedInTest, EventWithoutCallbackIsDropped) {
    dovSetHandler(pcon, nullptr, nullptr);
    // The new ping period shows that the packet before it was read and queued;
    // an empty queue then, that both were dispatched to no callback.
    ASSERT_TRUE(peer.send(framePacket(PLAIN_MSG, 1) +
                          framePacket(ZOLM_CS_CONNECTION_PARAMS, 0, le32Bytes(7))));
    ASSERT_TRUE(eventually([&] { return dovPingPeriod(pcon) == 7 && event_backlog(pcon) == 0; }));
    recorder.attach(pcon);
    ASSERT_TRUE(peer.send(framePacket(PLAIN_MSG, 2)));
    ASSERT_TRUE(recorder.waitFor(1));
    ASSERT_TRUE(staysAt(1));
    EXPECT_EQ(recorder.accepted()[0].seq, 2u);
}

// dovFree from another thread waits for the running callback to return.
TEST_F(SignedInTest, FreeWaitsForTheRunningCallback) {
    CallbackGate gate(recorder);
    ASSERT_TRUE(peer.send(framePacket(PLAIN_MSG, 1)));
    ASSERT_TRUE(gate.waitEntered());
    auto freeing = std::async(std::launch::async, [this] { return dovFree(pcon); });
    EXPECT_EQ(freeing.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    gate.release();
    EXPECT_EQ(freeing.get(), DOV_OK);
    pcon = nullptr;
}

// A callback may free its own connection: it goes once the callback returns.
TEST_F(SignedInTest, CallbackMayFreeItsOwnConnection) {
    std::atomic<int> result{1};
    recorder.setRule([&](const RecordedEvent& event) {
        result = dovFree(event.pcon);
        return 0;
    });
    ASSERT_TRUE(peer.send(framePacket(PLAIN_MSG, 1)));
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(result, DOV_OK);
    EXPECT_TRUE(peer.waitClientClosed());
    pcon = nullptr;
}

// A callback may send a request and disconnect its own connection: the core's
// locks are not held while it runs.
TEST_F(SignedInTest, CallbackMayRequestAndDisconnect) {
    std::atomic<int> requested{0};
    std::atomic<int> disconnected{1};
    recorder.setRule([&](const RecordedEvent& event) {
        requested = dovGetWEBSSession(event.pcon);
        disconnected = dovDisconnect(event.pcon);
        return 0;
    });
    ASSERT_TRUE(peer.send(framePacket(PLAIN_MSG, 1)));
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_GT(requested, 0);
    EXPECT_EQ(disconnected, DOV_OK);
    EXPECT_TRUE(peer.waitClientClosed());
}

class PingTest : public SignedInTest {
  protected:
    uint32_t pingPeriod() const override { return period; }
    uint32_t period = 1;
};

TEST_F(PingTest, PingsFollowTheServersPeriod) {
    PeerPacket ping;
    ASSERT_TRUE(peer.readPacket(&ping, 3000));
    EXPECT_EQ(ping.msg, ZOLM_CS_PING);
    EXPECT_TRUE(ping.body.empty());
    ASSERT_TRUE(peer.readPacket(&ping, 3000));
    EXPECT_EQ(ping.msg, ZOLM_CS_PING);
}

class NoPingPeriodTest : public PingTest {
  protected:
    void SetUp() override {
        period = 0;
        PingTest::SetUp();
    }
};

TEST_F(NoPingPeriodTest, PeriodZeroMeansThirtySeconds) {
    std::lock_guard<std::mutex> lock(pcon->mutex);
    EXPECT_EQ(pcon->ping_timeout, 30);
    EXPECT_GE(pcon->next_ping, time(nullptr) + 29);
}

// A new period moves a running schedule by the difference.
TEST_F(SignedInTest, ConnectionParametersMoveTheNextPing) {
    time_t before;
    {
        std::lock_guard<std::mutex> lock(pcon->mutex);
        before = pcon->next_ping;
    }
    ASSERT_TRUE(peer.send(framePacket(ZOLM_CS_CONNECTION_PARAMS, 1, le32Bytes(60))));
    ASSERT_TRUE(recorder.waitFor(1));
    std::lock_guard<std::mutex> lock(pcon->mutex);
    EXPECT_EQ(pcon->ping_timeout, 60);
    EXPECT_EQ(pcon->next_ping, before + 30);
}

}  // namespace
}  // namespace kivtest
