// Sign-in, broker lookup and the ways a session ends, through the protocol
// core against the stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "connection_record.h"
#include "e2e_support.h"

namespace {

using e2e::Client;
using e2e::DevServer;
using e2e::Event;

class E2eSession : public ::testing::Test {
  protected:
    void TearDown() override { dovShutdown(); }
    DevServer server_;
};

// Code 0 marks an ordinary packet and other codes an error of the connection. Error events carry
// no payload, so the tests recognize them by this value.
bool isError(const Event& e, int code) {
    return e.code == code;
}

TEST_F(E2eSession, BrokerNamesTheServer) {
    ASSERT_EQ(dovSetBrokerHost("127.0.0.1"), DOV_OK);
    dovSetBrokerPorts(server_.brokerPort(), server_.brokerPort());
    // A null host and port 0 make the core ask the broker. The address found can then be read from
    // the connection without signing in.
    TDovConnection* pcon = dovInit(nullptr, 0, PROXY_TYPE_NONE, nullptr);
    ASSERT_NE(pcon, nullptr);
    EXPECT_EQ(pcon->port, server_.port());
    EXPECT_STREQ(pcon->host, "127.0.0.1");
    dovFree(pcon);
}

TEST_F(E2eSession, WrongPasswordIsRejectedWithTheReason) {
    Client ann("127.0.0.1", server_.port());
    EXPECT_EQ(ann.login("ann@kiv.test", "guess"), DOV_LOGIN_REJECT);
    EXPECT_STREQ(ann.pcon()->errstr, "Invalid login");
    // The same client tries again after the rejection, so a refused login must leave the
    // connection object usable.
    EXPECT_EQ(ann.login("nobody@kiv.test", "x"), DOV_LOGIN_REJECT);
    EXPECT_EQ(server_.log().find("guess"), std::string::npos);  // passwords stay out of the log
}

TEST_F(E2eSession, DroppedConnectionIsReported) {
    Client ann("127.0.0.1", server_.port());
    ASSERT_EQ(ann.login("ann@kiv.test", "ann-secret"), DOV_OK);
    ASSERT_TRUE(ann.waitForMsg(ZOLM_CS_CONTACT_LIST));
    EXPECT_EQ(server_.control("drop ann@kiv.test"), "ok");
    // The drop is reported as a logout message with an error code, so waitForMsg, which accepts
    // only code 0, would pass it over.
    auto closed = ann.waitFor([](const Event& e) { return isError(e, DOV_CLOSED_BY_PEER); });
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->msg, ZOLM_CS_LOGOUT);
    // A second event follows the first one and reports that the client is no longer connected.
    EXPECT_TRUE(ann.waitFor([](const Event& e) { return isError(e, DOV_NOT_CONNECTED); }));
    EXPECT_STREQ(ann.pcon()->errstr, "connection closed by peer");
}

TEST_F(E2eSession, SecondSignInLogsTheFirstOut) {
    Client first("127.0.0.1", server_.port());
    ASSERT_EQ(first.login("ann@kiv.test", "ann-secret"), DOV_OK);
    Client second("127.0.0.1", server_.port());
    ASSERT_EQ(second.login("ann@kiv.test", "ann-secret"), DOV_OK);
    // Here the server announces the end with a real logout packet, code 0 and a reason in status,
    // before the closed connection is reported as an error.
    auto logout = first.waitForMsg(ZOLM_CS_LOGOUT);
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->status, 16u);
    EXPECT_TRUE(first.waitFor([](const Event& e) { return isError(e, DOV_CLOSED_BY_PEER); }));
    // One entry is left for the account, which belongs to the second client.
    EXPECT_EQ(server_.control("who"), "ok ann@kiv.test");
}

TEST_F(E2eSession, GarbageFromTheServerIsAnInvalidPacket) {
    Client ann("127.0.0.1", server_.port());
    ASSERT_EQ(ann.login("ann@kiv.test", "ann-secret"), DOV_OK);
    EXPECT_EQ(server_.control("garbage ann@kiv.test 64"), "ok");
    EXPECT_TRUE(ann.waitFor([](const Event& e) { return isError(e, DOV_INVALID_PACKET); }));
}

TEST_F(E2eSession, InjectedPacketAndPingPeriodReachTheClient) {
    Client ann("127.0.0.1", server_.port());
    ASSERT_EQ(ann.login("ann@kiv.test", "ann-secret"), DOV_OK);
    // A mailbox status packet (0x1033) with seq 9 and 7 unread letters, written by hand.
    EXPECT_EQ(server_.control("raw ann@kiv.test efbeadde 12000100 09000000 33100000 04000000 "
                              "00000000 00000000 00000000000000000000000000000000 07000000"),
              "ok");
    auto mail =
        ann.waitFor([](const Event& e) { return e.msg == ZOLM_CS_MAILBOX_STATUS && e.seq == 9; });
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->id, 7u);
    EXPECT_EQ(server_.control("ping-period ann@kiv.test 60"), "ok");
    // The new period comes with this packet, so ping_timeout may be read only after the event has
    // arrived.
    ASSERT_TRUE(ann.waitForMsg(ZOLM_CS_CONNECTION_PARAMS));
    EXPECT_EQ(ann.pcon()->ping_timeout, 60);
}

TEST(E2eSilentClient, IsDroppedWhenItStopsPinging) {
    // A short period and margin, one each, keep the test brief. The pause of 3.5 seconds below is
    // longer than both together, so a client still listed after it must have had its pings
    // counted.
    DevServer server(R"({"ping_period": 1, "ping_margin": 1,
                         "accounts": [{"login": "ann@kiv.test", "password": "p"}]})");
    Client ann("127.0.0.1", server.port());
    ASSERT_EQ(ann.login("ann@kiv.test", "p"), DOV_OK);
    // The core pings every second: it stays.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_EQ(server.control("who"), "ok ann@kiv.test");
    // A stalled stand-in reads nothing, so the pings stop counting.
    EXPECT_EQ(server.control("stall ann@kiv.test 4"), "ok");
    // The limit is given explicitly to leave room for the stall and for the server noticing the
    // missing pings.
    EXPECT_TRUE(ann.waitFor([](const Event& e) { return isError(e, DOV_CLOSED_BY_PEER); },
                            std::chrono::seconds(10)));
    // The log line tells this end of the session from others that also close the connection.
    EXPECT_NE(server.log().find("no ping within the ping period"), std::string::npos);
}

}  // namespace
