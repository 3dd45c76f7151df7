// Session establishment against a scripted server: hello, login, time-outs,
// packets held back during the handshake, disconnection and reconnection.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <future>

#include "engine_fixture.h"

namespace kivtest {
namespace {

// Puts a zero byte after each character, so "Hi" becomes 48 00 69 00. This is valid UTF-16LE for
// ASCII input only, and it adds neither a length nor a terminator.
Bytes utf16le(const std::string& ascii) {
    Bytes out;
    for (char c : ascii) out.insert(out.end(), {static_cast<unsigned char>(c), 0});
    return out;
}

// The prefix counts bytes, not characters: "Online" in UTF-16 gets the length 12.
Bytes lpsRaw(const Bytes& bytes) {
    return le32Bytes(static_cast<uint32_t>(bytes.size())) + bytes;
}

// Connecting blocks until the server has answered, so the tests run it on a second thread while
// the test body plays the server through `peer`.
class HandshakeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pcon = dovInit("127.0.0.1", peer.port(), PROXY_TYPE_NONE, nullptr);
        ASSERT_NE(pcon, nullptr);
        recorder.attach(pcon);
    }
    // The connection goes first, then the library. `recorder` and `peer` are still alive here,
    // because members are destroyed only after TearDown.
    void TearDown() override {
        EXPECT_EQ(dovFree(pcon), DOV_OK);
        EXPECT_EQ(dovShutdown(), DOV_OK);
    }
    // `std::launch::async` forces a real thread: a deferred call would start only at `get()`,
    // after the test had already waited for a client in vain. The future's destructor waits for
    // the call to end, so even a test that stops early does not free `pcon` under a running
    // connect.
    std::future<int> startConnect(int timeout = 5) {
        return std::async(std::launch::async,
                          [this, timeout] { return connectAsTester(pcon, timeout); });
    }
    // Accepts the client and answers its hello; the login packet lands in *login.
    void answerHello(PeerPacket* login, uint32_t ping = 30) {
        PeerPacket hello;
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(peer.readPacket(&hello));
        ASSERT_EQ(hello.msg, ZOLM_CS_HELLO);
        ASSERT_TRUE(hello.body.empty());
        helloSeq = hello.seq;
        // The answer repeats the hello's sequence number; its body is the ping period.
        ASSERT_TRUE(peer.send(framePacket(ZOLM_CS_HELLO_ACK, hello.seq, le32Bytes(ping))));
        // The login is read but not answered: accepting, rejecting or staying silent is up to each
        // test.
        ASSERT_TRUE(peer.readPacket(login));
        ASSERT_EQ(login->msg, ZOLM_CS_LOGIN);
    }
    // This flag is read under the global `connection_mutex`, while the tests read other fields
    // under the connection's own `pcon->mutex`.
    bool connected() {
        std::lock_guard<std::mutex> lock(connection_mutex);
        return pcon->connected != 0;
    }

    ScriptedPeer peer;
    EventRecorder recorder;
    TDovConnection* pcon = nullptr;
    uint32_t helloSeq = 0;
};

TEST_F(HandshakeTest, LoginPacketCarriesTheAccountAndAnEmptyDescription) {
    auto connecting = startConnect();
    PeerPacket login;
    answerHello(&login);
    ASSERT_TRUE(peer.send(framePacket(ZOLM_CS_LOGIN_ACK, login.seq)));
    ASSERT_EQ(connecting.get(), DOV_OK);
    EXPECT_TRUE(connected());
    // The expected body in wire order. The `le32Bytes(0)` after the title is the empty
    // description: a zero length with no bytes behind it.
    const Bytes expected = lpsBytes("tester@example.org") + lpsBytes("secret") +
                           le32Bytes(ZOLM_STATUS_ONLINE) + lpsBytes("status_1") +
                           lpsRaw(utf16le("Online")) + le32Bytes(0) + le32Bytes(0x17) +
                           lpsBytes("client=\"kiv\" version=\"1.0\" build=\"091221\"") +
                           lpsBytes("ru") + lpsBytes("Kiv 1.0 build 091221");
    EXPECT_EQ(login.body, expected);
    EXPECT_EQ(login.magic, 0xDEADBEEFu);
    // Hello and login draw on one request counter, so the login has the very next number.
    EXPECT_EQ(login.seq, helloSeq + 1);
    std::lock_guard<std::mutex> lock(pcon->mutex);
    EXPECT_EQ(pcon->callback, &EventRecorder::callback);
}

TEST_F(HandshakeTest, MissingTitleGoesOutAsOneSpace) {
    // Calls `dovConnect` directly, because this case needs a null title.
    auto connecting = std::async(std::launch::async, [this] {
        return dovConnect(pcon, "u", "p", 1, "s", nullptr, "ignored", 0, "a", "ru", "d", 5);
    });
    PeerPacket login;
    answerHello(&login);
    ASSERT_TRUE(peer.send(framePacket(ZOLM_CS_LOGIN_ACK, login.seq)));
    ASSERT_EQ(connecting.get(), DOV_OK);
    // The title becomes length 2 and the bytes 20 00. The description argument "ignored" does not
    // appear: a zero length stands in its place, followed by the zero passed as the next argument.
    const Bytes expected = lpsBytes("u") + lpsBytes("p") + le32Bytes(1) + lpsBytes("s") +
                           lpsRaw(utf16le(" ")) + le32Bytes(0) + le32Bytes(0) + lpsBytes("a") +
                           lpsBytes("ru") + lpsBytes("d");
    EXPECT_EQ(login.body, expected);
}

TEST_F(HandshakeTest, RejectedLoginGivesTheServersReason) {
    auto connecting = startConnect();
    PeerPacket login;
    answerHello(&login);
    ASSERT_TRUE(peer.send(framePacket(ZOLM_CS_LOGIN_REJ, login.seq, lpsBytes("Invalid password"))));
    EXPECT_EQ(connecting.get(), DOV_LOGIN_REJECT);
    EXPECT_STREQ(pcon->errstr, "Invalid password");
    EXPECT_FALSE(connected());
    // The client closes the socket itself after a rejection; the peer has not hung up.
    EXPECT_TRUE(peer.waitClientClosed());
}

// Packets between the hello answer and the login answer reach the application
// after a successful login and are dropped after a failed one.
struct HeldBackCase {
    uint32_t answer;
    int result;
    // Also fixes the number of the closing packet: with 2 delivered, numbers 100 and 101 are
    // followed by 102.
    size_t delivered;
};

class HeldBackTest : public HandshakeTest, public ::testing::WithParamInterface<HeldBackCase> {};

TEST_P(HeldBackTest, PacketsBeforeTheLoginAnswer) {
    auto connecting = startConnect();
    PeerPacket login;
    answerHello(&login);
    // Both packets go out in a single send, before any login answer exists.
    ASSERT_TRUE(peer.send(framePacket(PLAIN_MSG, 100) + framePacket(PLAIN_MSG, 101)));
    // Both are held back before the answer comes.
    ASSERT_TRUE(eventually([&] { return event_backlog(pcon) == 2; }));
    ASSERT_TRUE(peer.send(framePacket(GetParam().answer, login.seq, lpsBytes("no"))));
    ASSERT_EQ(connecting.get(), GetParam().result);
    if (GetParam().delivered > 0) {
        // Anything delivered twice or late would come before this last packet.
        ASSERT_TRUE(peer.send(framePacket(PLAIN_MSG, 100 + GetParam().delivered)));
        ASSERT_TRUE(recorder.waitFor(GetParam().delivered + 1));
    } else {
        // A failed login drops what it held back before dovConnect returns.
        EXPECT_EQ(event_backlog(pcon), 0);
    }
    std::vector<RecordedEvent> got = recorder.accepted();
    // Removes the closing packet, so that only the held-back ones are compared. After a rejection
    // none was sent, and the list must already be empty.
    if (GetParam().delivered > 0) got.pop_back();
    ASSERT_EQ(got.size(), GetParam().delivered);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].seq, 100 + i);
}

INSTANTIATE_TEST_SUITE_P(Handshake, HeldBackTest,
                         ::testing::Values(HeldBackCase{ZOLM_CS_LOGIN_ACK, DOV_OK, 2},
                                           HeldBackCase{ZOLM_CS_LOGIN_REJ, DOV_LOGIN_REJECT, 0}),
                         [](const auto& info) {
                             return std::string(
                                 info.param.answer == ZOLM_CS_LOGIN_ACK ? "accepted" : "rejected");
                         });

TEST_F(HandshakeTest, SilentServerTimesOutAndWakeUpsAreNotAnswers) {
    auto connecting = startConnect(1);
    ASSERT_TRUE(peer.accept());
    PeerPacket hello;
    ASSERT_TRUE(peer.readPacket(&hello));
    // Wake the waiting caller without an answer: it must keep waiting.
    const auto start = std::chrono::steady_clock::now();
    // Each 20 ms without a result brings another wake-up, roughly fifty in the one-second limit. A
    // client that took one for an answer would return early and fail the duration check below.
    while (connecting.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout) {
        pcon->cond.notify_all();
    }
    // The bound is below the full second because the connect's clock started before `start` was
    // taken, ahead of the accept and the hello.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(connecting.get(), DOV_CANNOT_CONNECT);
    EXPECT_STREQ(pcon->errstr, "server do not respond");
    EXPECT_FALSE(connected());
    EXPECT_TRUE(peer.waitClientClosed());
}

TEST_F(HandshakeTest, MissingLoginAnswerTimesOut) {
    auto connecting = startConnect(1);
    PeerPacket login;
    answerHello(&login);
    // Here the hello was answered, so it is the wait for the login answer that runs out, with its
    // own error text.
    EXPECT_EQ(connecting.get(), DOV_CANNOT_CONNECT);
    EXPECT_STREQ(pcon->errstr, "login timeout");
    EXPECT_FALSE(connected());
}

TEST_F(HandshakeTest, ConnectionLostDuringTheHandshakeIsTheResult) {
    auto connecting = startConnect();
    ASSERT_TRUE(peer.accept());
    PeerPacket hello;
    ASSERT_TRUE(peer.readPacket(&hello));
    peer.closeClient();
    // The loss ends the wait with its own code, not with the time-out's DOV_CANNOT_CONNECT.
    EXPECT_EQ(connecting.get(), DOV_CLOSED_BY_PEER);
    EXPECT_STREQ(pcon->errstr, "connection closed by peer");
    EXPECT_FALSE(connected());
}

TEST_F(HandshakeTest, UnreachableServerCannotConnect) {
    peer.stopListening();
    // There is no server part to play, so the call can run on the test's own thread.
    EXPECT_EQ(connectAsTester(pcon, 1), DOV_CANNOT_CONNECT);
    EXPECT_FALSE(connected());
}

// A new ping period before the login answer must not start pings.
TEST_F(HandshakeTest, ConnectionParametersBeforeLoginDoNotStartPings) {
    auto connecting = startConnect();
    PeerPacket login;
    answerHello(&login);
    ASSERT_TRUE(peer.send(framePacket(ZOLM_CS_CONNECTION_PARAMS, 0, le32Bytes(1))));
    // The packet is handled on another thread, so the test polls until the period has changed from
    // the hello's 30 to 1.
    ASSERT_TRUE(eventually([&] { return dovPingPeriod(pcon) == 1; }));
    {
        // The inner block releases the mutex before the login is answered; the same non-recursive
        // mutex is locked again at the end of the test.
        std::lock_guard<std::mutex> lock(pcon->mutex);
        EXPECT_EQ(pcon->next_ping, 0);
        EXPECT_EQ(pcon->ping_timeout, 1);
    }
    ASSERT_TRUE(peer.send(framePacket(ZOLM_CS_LOGIN_REJ, login.seq, lpsBytes("no"))));
    EXPECT_EQ(connecting.get(), DOV_LOGIN_REJECT);
    std::lock_guard<std::mutex> lock(pcon->mutex);
    EXPECT_EQ(pcon->next_ping, 0);
}

TEST_F(HandshakeTest, ConnectedTwiceDisconnectedTwiceAndReconnected) {
    ASSERT_EQ(signIn(pcon, peer), DOV_OK);
    // The refusal leaves the running session untouched, as the next check shows.
    EXPECT_EQ(connectAsTester(pcon, 1), DOV_ALREADY_CONNECTED);
    EXPECT_TRUE(connected());
    EXPECT_EQ(dovDisconnect(pcon), DOV_OK);
    EXPECT_EQ(dovDisconnect(pcon), DOV_NOT_CONNECTED);
    EXPECT_TRUE(peer.waitClientClosed());

    // The second session continues the request counter of the object.
    auto connecting = startConnect();
    PeerPacket login;
    answerHello(&login);
    // The first session used at least two numbers, for its hello and login, so this hello is 3 or
    // higher.
    EXPECT_GE(helloSeq, 3u);
    ASSERT_TRUE(peer.send(framePacket(ZOLM_CS_LOGIN_ACK, login.seq)));
    EXPECT_EQ(connecting.get(), DOV_OK);
}

// Small request packets go out at once, not held back behind the server's
// delayed acknowledgement.
TEST_F(HandshakeTest, SessionSocketSendsWithoutDelay) {
    ASSERT_EQ(signIn(pcon, peer), DOV_OK);
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    {
        std::lock_guard<std::mutex> lock(pcon->mutex);
        // The socket is reached through `proxy` even though this connection was created with
        // PROXY_TYPE_NONE.
        ASSERT_NE(pcon->proxy, nullptr);
        ASSERT_EQ(getsockopt(pcon->proxy->remotefd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    }
    // Any nonzero value means the option is on, so the test does not insist on 1.
    EXPECT_NE(noDelay, 0);
}

}  // namespace
}  // namespace kivtest
