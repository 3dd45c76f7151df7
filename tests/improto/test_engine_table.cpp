// The connection table: slots, growth, reuse, validity, and the engine's shutdown.
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forked_child.h"

namespace kivtest {
namespace {

// Works on objects that are never connected. Each one made is remembered in objects, and TearDown
// expects every dovFree to succeed, so a test that frees one itself must also take it off the
// list.
class TableTest : public ::testing::Test {
  protected:
    void TearDown() override {
        for (TDovConnection* pcon : objects) EXPECT_EQ(dovFree(pcon), DOV_OK);
        EXPECT_EQ(dovShutdown(), DOV_OK);
    }
    // A null result is recorded too, so a failed dovInit would also show in TearDown, where
    // dovFree(nullptr) gives DOV_INVALID_CONNECTION.
    TDovConnection* make() {
        TDovConnection* pcon = dovInit("127.0.0.1", 1, PROXY_TYPE_NONE, nullptr);
        objects.push_back(pcon);
        return pcon;
    }
    std::vector<TDovConnection*> objects;
};

TEST_F(TableTest, SeventeenthObjectGrowsTheTableAndFreedSlotsAreReused) {
    for (uint32_t i = 0; i < 17; ++i) {
        TDovConnection* pcon = make();
        ASSERT_NE(pcon, nullptr);
        // Slots are handed out from 0 upwards, which holds only if earlier tests in this process
        // left no objects in the table.
        EXPECT_EQ(pcon->connectNo, i);
        EXPECT_EQ(dovDisconnect(pcon), DOV_NOT_CONNECTED);
    }
    {
        // Scoped so that the lock is gone again before dovFree and dovInit are called below.
        std::lock_guard<std::mutex> lock(connection_mutex);
        EXPECT_EQ(connection_size, 32u);
        EXPECT_EQ(connection_count, 17u);
    }
    // Read before the free, since the object must not be touched afterwards.
    const uint32_t oldId = objects[3]->connectId;
    ASSERT_EQ(dovFree(objects[3]), DOV_OK);
    // Without this, TearDown would free the same pointer a second time.
    objects.erase(objects.begin() + 3);
    TDovConnection* reused = make();
    EXPECT_EQ(reused->connectNo, 3u);
    // The slot number repeats but the id does not, so the id can tell the new occupant of a slot
    // from the old one.
    EXPECT_GT(reused->connectId, oldId);
}

TEST_F(TableTest, ObjectsOutsideTheTableAreRefused) {
    TDovConnection stray;
    TDovConnection* pcon = make();
    // Gives the stray object the number of an occupied slot. It must still be refused, so a
    // plausible slot number is not enough: the table has to hold this very object.
    stray.connectNo = pcon->connectNo;
    EXPECT_EQ(dovFree(nullptr), DOV_INVALID_CONNECTION);
    EXPECT_EQ(dovFree(&stray), DOV_INVALID_CONNECTION);
    EXPECT_EQ(dovDisconnect(&stray), DOV_INVALID_CONNECTION);
    EXPECT_EQ(connectAsTester(&stray, 1), DOV_INVALID_CONNECTION);
}

TEST(DovError, TextsOfTheCodes) {
    EXPECT_STREQ(dovError(DOV_OK), "ok");
    EXPECT_STREQ(dovError(DOV_CANNOT_CONNECT), "can not connect");
    EXPECT_STREQ(dovError(DOV_PACKET_NOT_PARSED),
                 "cannot parse packet (protocol implementation error)");
    EXPECT_STREQ(dovError(DOV_NO_ADDRESS), "no one address");
    // This code has no text of its own and falls to the same default as a number such as 1.
    EXPECT_STREQ(dovError(DOV_WRONG_PARAMETER), "unknown error");
    EXPECT_STREQ(dovError(1), "unknown error");
}

// Events of a freed object never reach the object that takes its slot.
TEST(SlotReuse, StaleEventsAreDiscarded) {
    ScriptedPeer blockerPeer, oldPeer, newPeer;
    TDovConnection* blocker = dovInit("127.0.0.1", blockerPeer.port(), PROXY_TYPE_NONE, nullptr);
    TDovConnection* old = dovInit("127.0.0.1", oldPeer.port(), PROXY_TYPE_NONE, nullptr);
    EventRecorder blockerEvents, oldEvents, newEvents;
    blockerEvents.attach(blocker);
    oldEvents.attach(old);
    ASSERT_EQ(signIn(blocker, blockerPeer), DOV_OK);
    ASSERT_EQ(signIn(old, oldPeer), DOV_OK);

    // Hold the event thread in the blocker's callback while old's events queue up.
    CallbackGate gate(blockerEvents);
    ASSERT_TRUE(blockerPeer.send(framePacket(PLAIN_MSG, 1)));
    ASSERT_TRUE(gate.waitEntered());
    ASSERT_TRUE(oldPeer.send(framePacket(PLAIN_MSG, 2) + framePacket(PLAIN_MSG, 3)));
    // Both packets are read and queued but cannot be dispatched, because the event thread is still
    // inside the blocker's callback.
    ASSERT_TRUE(eventually([&] { return event_backlog(old) == 2; }));

    const uint32_t slot = old->connectNo;
    // This must return while the gate is closed. The running callback belongs to blocker, so there
    // is none of old's to wait for; if dovFree waited here, the test would hang.
    ASSERT_EQ(dovFree(old), DOV_OK);
    TDovConnection* reuser = dovInit("127.0.0.1", newPeer.port(), PROXY_TYPE_NONE, nullptr);
    // The premise of the test: with a different slot, the stale events could not be mistaken for
    // those of the new object.
    ASSERT_EQ(reuser->connectNo, slot);
    newEvents.attach(reuser);
    // Runs on its own thread so that the gate can be opened while the sign-in is under way, with
    // old's events queued from before it.
    auto signingIn = std::async(std::launch::async, [&] { return signIn(reuser, newPeer); });
    gate.release();
    ASSERT_EQ(signingIn.get(), DOV_OK);
    // Anything stale would come before the second packet of the new object.
    ASSERT_TRUE(newPeer.send(framePacket(PLAIN_MSG, 4) + framePacket(PLAIN_MSG, 5)));
    ASSERT_TRUE(newEvents.waitFor(2));
    const std::vector<RecordedEvent> got = newEvents.accepted();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].seq, 4u);
    EXPECT_EQ(got[1].seq, 5u);
    EXPECT_EQ(oldEvents.accepted().size(), 0u);

    EXPECT_EQ(dovFree(blocker), DOV_OK);
    EXPECT_EQ(dovFree(reuser), DOV_OK);
    EXPECT_EQ(dovShutdown(), DOV_OK);
}

// Shutdown stops both threads; the table goes with the last object, and a new
// object starts the engine again.
TEST(Shutdown, StopsThreadsAndFreesTheTableWithTheLastObject) {
    ScriptedPeer peer;
    TDovConnection* pcon = dovInit("127.0.0.1", peer.port(), PROXY_TYPE_NONE, nullptr);
    EventRecorder events;
    events.attach(pcon);
    ASSERT_EQ(signIn(pcon, peer), DOV_OK);
    ASSERT_TRUE(peer.send(framePacket(PLAIN_MSG, 1)));
    ASSERT_TRUE(events.waitFor(1));

    EXPECT_EQ(dovShutdown(), DOV_OK);
    // A second shutdown with nothing left to stop must also report success.
    EXPECT_EQ(dovShutdown(), DOV_OK);
    {
        std::lock_guard<std::mutex> lock(connection_mutex);
        // The object is still allocated, so its table has to outlive the threads; only the dovFree
        // below lets it go.
        EXPECT_NE(connections, nullptr);
    }
    EXPECT_EQ(dovFree(pcon), DOV_OK);
    {
        std::lock_guard<std::mutex> lock(connection_mutex);
        EXPECT_EQ(connections, nullptr);
    }

    ScriptedPeer again;
    pcon = dovInit("127.0.0.1", again.port(), PROXY_TYPE_NONE, nullptr);
    // The recorder is reused and keeps its count, so the waitFor(2) below means one event from
    // before the shutdown and one from after it.
    events.attach(pcon);
    ASSERT_EQ(signIn(pcon, again), DOV_OK);
    ASSERT_TRUE(again.send(framePacket(PLAIN_MSG, 2)));
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_EQ(dovFree(pcon), DOV_OK);
    EXPECT_EQ(dovShutdown(), DOV_OK);
}

// A process that ends without dovShutdown, the engine's threads still running
// or waiting, exits at once: nothing the threads use is destroyed under them.
struct ExitCase {
    // Used unchanged as the GoogleTest suffix, hence the underscore instead of a space.
    const char* name;
    bool callbackWaiting;  // a callback is stuck in a wait when the process ends
};

class ExitTest : public ::testing::TestWithParam<ExitCase> {};

// Body of the child process. It returns a nonzero number only when the set-up fails (2, 3 or 4
// names the step); the successful path does not return but ends in exit(0). The idle case gets
// there without signing in.
int exitWithoutShutdown(bool callbackWaiting) {
    ScriptedPeer peer;
    TDovConnection* pcon = dovInit("127.0.0.1", peer.port(), PROXY_TYPE_NONE, nullptr);
    if (pcon == nullptr) return 2;
    EventRecorder events;
    std::promise<void> entered;
    // Nobody sets this promise, so the callback that waits on it stays blocked until the process
    // is gone.
    std::promise<void> never;
    if (callbackWaiting) {
        events.setRule([&](const RecordedEvent&) {
            // A promise can be set only once, so this rule is good for a single offered event; a
            // second call would throw.
            entered.set_value();
            never.get_future().wait();
            return 0;
        });
        events.attach(pcon);
        if (signIn(pcon, peer) != DOV_OK || !peer.send(framePacket(PLAIN_MSG, 1))) return 3;
        if (entered.get_future().wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            return 4;
        }
    }
    // exit runs the static destructors but does not unwind this stack, so the peer, the recorder
    // and the promises stay alive for threads that still use them. A return would destroy them
    // first.
    exit(0);
}

TEST_P(ExitTest, ProcessEndsWithoutShutdown) {
    // A child process is needed because exit would otherwise end the test runner itself.
    const ChildOutcome outcome = runInChild(
        [] { return exitWithoutShutdown(GetParam().callbackWaiting); }, std::chrono::seconds(30));
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
    EXPECT_EQ(outcome.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Engine, ExitTest,
                         ::testing::Values(ExitCase{"idle", false},
                                           ExitCase{"callback_waiting", true}),
                         [](const ::testing::TestParamInfo<ExitCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kivtest
