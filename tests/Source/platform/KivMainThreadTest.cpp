/*
 * Checks how runOnMain and postToMain hand work to the main thread, here the one the tests run on.
 * Called there, runOnMain runs the function directly; called from a worker, it waits for the main
 * event loop up to a limit and returns whether the call ran. postToMain only queues.
 */
#include "KivMainThread.h"
#include "KivTestWait.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

TEST(MainThread, RunOnMainCallsDirectlyOnTheMainThread) {
    bool ran = false;
    EXPECT_TRUE(runOnMain([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST(MainThread, RunOnMainFromAWorkerWaitsForTheCall) {
    std::atomic<bool> onMain{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        EXPECT_TRUE(runOnMain([&] { onMain = isMainThread(); }));
        returned = true;
    });
    // Has to come before the join: joining first would stop the event loop that the worker is
    // waiting for.
    EXPECT_TRUE(kivtest::waitUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(onMain);
}

TEST(MainThread, RunOnMainGivesUpWhenTheLoopDoesNotTakeIt) {
    std::atomic<bool> ran{false};
    bool answered = true;
    // The main thread does not process events while it joins: the call is
    // abandoned and must not run later either.
    std::thread worker([&] { answered = runOnMain([&] { ran = true; }, 50ms); });
    worker.join();
    EXPECT_FALSE(answered);
    kivtest::processEventsFor(50ms);
    EXPECT_FALSE(ran);
}

TEST(MainThread, PostToMainQueuesInOrder) {
    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) postToMain([&order, i] { order.push_back(i); });
    });
    worker.join();
    // The worker is done, but the main thread has not processed events since.
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(kivtest::waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}
