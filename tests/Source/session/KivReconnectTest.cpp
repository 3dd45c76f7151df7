// Losing the session and getting it back, against the stand-in: a dropped
// client, a stand-in that is killed and started again, and a logout by the
// server. The client ends signed in exactly once, with one session on the
// server, and a message sent meanwhile arrives once; after a logout because
// the account signed in elsewhere it stays offline.
#include <gtest/gtest.h>

#include "KivRestartableServer.h"
#include "KivSessionRig.h"
#include "KivTestWait.h"
#include "e2e_support.h"

using namespace std::chrono_literals;

namespace {

class Reconnect : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.start());
        rig_ = std::make_unique<KivSessionRig>(server_.port(), "ann@kiv.test", "ann-secret");
        rig_->signIn();
        ASSERT_TRUE(kivtest::waitUntil([&] { return rig_->signedIn(); }));
        ASSERT_EQ(rig_->listsLoaded, 1);
        ASSERT_EQ(server_.control("who"), "ok ann@kiv.test");
    }

    // Signed in again, with one session, and nothing more happens after.
    void expectSignedInOnceMore(int lists) {
        ASSERT_TRUE(kivtest::waitUntil([&] { return rig_->listsLoaded == lists; }, 20s))
            << rig_->listsLoaded;
        ASSERT_TRUE(kivtest::waitUntil([&] { return rig_->signedIn(); }));
        kivtest::processEventsFor(1s);
        EXPECT_EQ(rig_->listsLoaded, lists);
        EXPECT_TRUE(rig_->signedIn());
        EXPECT_EQ(server_.control("who"), "ok ann@kiv.test");
        EXPECT_EQ(rig_->personalData.status(), 1);
    }

    kivtest::RestartableServer server_{e2e::kWorld};
    std::unique_ptr<KivSessionRig> rig_;
};

TEST_F(Reconnect, DroppedClientSignsInAgainOnce) {
    ASSERT_EQ(server_.control("drop ann@kiv.test"), "ok");
    expectSignedInOnceMore(2);
}

TEST_F(Reconnect, MessageSentWhileDroppedArrivesOnce) {
    ASSERT_EQ(server_.control("drop ann@kiv.test"), "ok");
    ASSERT_TRUE(kivtest::waitUntil([&] { return server_.control("who") == "ok"; }));
    ASSERT_EQ(server_.control("send bob@kiv.test ann@kiv.test while you were away"), "ok");
    expectSignedInOnceMore(2);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !rig_->messages.isEmpty(); }));
    kivtest::processEventsFor(500ms);
    EXPECT_EQ(rig_->messages, QStringList{"while you were away"});
}

TEST_F(Reconnect, RestartedStandInIsSignedInToOnceItIsBack) {
    server_.kill();
    ASSERT_TRUE(kivtest::waitUntil([&] { return !rig_->connection->connected(); }));
    EXPECT_EQ(rig_->personalData.status(), 8);  // trying again
    kivtest::processEventsFor(1s);              // a few refused attempts
    ASSERT_TRUE(server_.start());
    expectSignedInOnceMore(2);
}

TEST_F(Reconnect, LogoutBecauseOfAnotherSignInStaysOffline) {
    ASSERT_EQ(server_.control("logout ann@kiv.test 16"), "ok");
    ASSERT_TRUE(kivtest::waitUntil([&] { return !rig_->connection->connected(); }));
    kivtest::processEventsFor(1500ms);
    EXPECT_FALSE(rig_->connection->connected());
    EXPECT_EQ(rig_->personalData.status(), 9);
    EXPECT_EQ(rig_->listsLoaded, 1);
    EXPECT_EQ(rig_->signIns, 1);  // the first one only
    EXPECT_EQ(server_.control("who"), "ok");
    EXPECT_TRUE(rig_->alerts.contains("#1013")) << rig_->alerts.join(", ").toStdString();
}

TEST_F(Reconnect, LossAndWakeTogetherMakeOneSession) {
    // The connection drops while the machine wakes: two sign-ins asked for.
    ASSERT_EQ(server_.control("drop ann@kiv.test"), "ok");
    rig_->signIn();
    ASSERT_TRUE(
        kivtest::waitUntil([&] { return rig_->listsLoaded >= 2 && rig_->signedIn(); }, 20s));
    kivtest::processEventsFor(1500ms);
    EXPECT_TRUE(rig_->signedIn());
    EXPECT_EQ(server_.control("who"), "ok ann@kiv.test");
    const int lists = rig_->listsLoaded;
    kivtest::processEventsFor(1s);
    EXPECT_EQ(rig_->listsLoaded, lists);
}

TEST_F(Reconnect, StatusPickedWhileOfflineSignsInWithIt) {
    rig_->statusMenu->goToOffline();
    ASSERT_TRUE(kivtest::waitUntil([&] { return server_.control("who") == "ok"; }));
    rig_->statusMenu->changeStatusMenuItemPressed({KivStatusMenuController::TagAway, "#352", {}});
    ASSERT_TRUE(kivtest::waitUntil([&] { return rig_->listsLoaded == 2 && rig_->signedIn(); }));
    EXPECT_EQ(rig_->personalData.status(), 2);
    EXPECT_EQ(rig_->accountValue("ann@kiv.test", "lastStatus"), "2");
}

}  // namespace
