// End-to-end tests against peers that stall: a server that never answers the
// hello, proxies that trickle their answer one byte a second, and a server
// that stops reading while the client sends. None may hang the client; each
// ends with a sign-in that works.
#include <atomic>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "functions.h"
#include "hostile_fixture.h"
#include "scripted_proxy.h"

namespace kivtest {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Far beyond the time limits the tests set, far below what a trickled answer
// would take: a call still running then waits without a limit.
constexpr auto HANG_GUARD = seconds(8);
// The limit for work that only takes long: moving tens of megabytes through
// the core's buffers, which the sanitizers slow down many times.
constexpr auto BULK_GUARD = HANG_GUARD * SANITIZER_SLOWDOWN;
constexpr int BULK_READ_MS = 5000 * SANITIZER_SLOWDOWN;

class StallTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (pcon != nullptr) {
            EXPECT_EQ(dovFree(pcon), DOV_OK);
        }
        EXPECT_EQ(dovShutdown(), DOV_OK);
        dovSetProxyTimeout(savedProxyTimeout_);
    }
    void create(proxy_type_t type, const std::string& proxyUrl) {
        pcon = dovInit("127.0.0.1", type == PROXY_TYPE_NONE ? peer.port() : 1, type,
                       proxyUrl.empty() ? nullptr : proxyUrl.c_str());
        ASSERT_NE(pcon, nullptr);
        recorder.attach(pcon);
    }
    std::future<int> startConnect(int timeout) {
        return std::async(std::launch::async,
                          [this, timeout] { return connectAsTester(pcon, timeout); });
    }
    bool connected() {
        std::lock_guard<std::mutex> lock(connection_mutex);
        return pcon->connected != 0;
    }

    const int savedProxyTimeout_ = dovProxyTimeout();
    ScriptedPeer peer;
    EventRecorder recorder;
    TDovConnection* pcon = nullptr;
};

TEST_F(StallTest, ServerThatNeverAnswersTheHelloTimesOut) {
    create(PROXY_TYPE_NONE, "");
    auto connecting = startConnect(1);
    ASSERT_TRUE(peer.accept());
    ASSERT_EQ(connecting.wait_for(HANG_GUARD), std::future_status::ready);
    EXPECT_EQ(connecting.get(), DOV_CANNOT_CONNECT);
    EXPECT_STREQ(pcon->errstr, "server do not respond");
    EXPECT_FALSE(connected());
    EXPECT_TRUE(peer.waitClientClosed());

    ASSERT_EQ(signIn(pcon, peer), DOV_OK);
    expectPacketArrives(peer, recorder);
}

// Runs a proxy's script on the peer's current client; with `trickle`, every
// byte it sends goes alone, a second after the one before, until `stop`.
void playProxy(ScriptedPeer& peer, const ProxyScript& script, bool trickle,
               const std::atomic<bool>& stop) {
    for (const ProxyStep& step : script) {
        std::string text;
        Bytes bytes;
        if (step.kind == ProxyStep::ReadUntil && !peer.readUntil(step.text, &text)) return;
        if (step.kind == ProxyStep::ReadBytes && !peer.readBytes(step.count, &bytes)) return;
        if (step.kind != ProxyStep::Send) continue;
        if (!trickle) {
            if (!peer.send(Bytes(step.text.begin(), step.text.end()))) return;
            continue;
        }
        for (char c : step.text) {
            for (int waited = 0; waited < 1000 && !stop; waited += 50) {
                std::this_thread::sleep_for(milliseconds(50));
            }
            if (stop || !peer.send(Bytes{static_cast<unsigned char>(c)})) return;
        }
    }
}

struct TrickleCase {
    const char* name;
    proxy_type_t type;
    ProxyScript script;
};

class TrickleTest : public StallTest, public ::testing::WithParamInterface<TrickleCase> {};

// The proxy's answer takes longer than the proxy time limit: the connect gives
// up at that limit. Answered at once, the same proxy carries a sign-in.
TEST_P(TrickleTest, ProxyTricklingItsAnswerHitsTheTimeLimit) {
    const TrickleCase& c = GetParam();
    dovSetProxyTimeout(2);
    create(c.type, "127.0.0.1:" + std::to_string(peer.port()));
    std::atomic<bool> stop{false};
    std::thread proxy([&] {
        if (peer.accept()) playProxy(peer, c.script, true, stop);
    });
    auto connecting = startConnect(5);
    const bool returned = connecting.wait_for(HANG_GUARD) == std::future_status::ready;
    stop = true;
    proxy.join();
    ASSERT_TRUE(returned);
    EXPECT_EQ(connecting.get(), DOV_CANNOT_CONNECT);
    EXPECT_FALSE(connected());

    auto again = startConnect(5);
    ASSERT_TRUE(peer.accept());
    playProxy(peer, c.script, false, stop);
    ASSERT_TRUE(answerSignIn(peer));
    ASSERT_EQ(again.get(), DOV_OK);
    expectPacketArrives(peer, recorder);
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, TrickleTest,
    ::testing::Values(TrickleCase{"http",
                                  PROXY_TYPE_HTTP,
                                  {ProxyStep::readUntil("\r\n\r\n"),
                                   ProxyStep::send("HTTP/1.0 200 Connection established\r\n\r\n")}},
                      TrickleCase{
                          "socks5",
                          PROXY_TYPE_SOCKS5,
                          {ProxyStep::readBytes(4), ProxyStep::send(std::string("\x05\x00", 2)),
                           ProxyStep::readBytes(10),
                           ProxyStep::send(std::string("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x01",
                                                       10))}}),
    [](const ::testing::TestParamInfo<TrickleCase>& info) { return std::string(info.param.name); });

// While the server reads nothing, sending never blocks the caller: requests
// are kept in the output buffer (its limit is far above what these need) and
// go out, whole and in order, once the server reads again.
TEST_F(HostileServerTest, ServerThatStopsReadingDoesNotBlockTheSender) {
    constexpr int count = 256;
    const std::string text(32 * 1024, 'w');
    char address[] = "peer@example.org";
    char* addresses[] = {address};
    auto sending = std::async(std::launch::async, [&] {
        std::vector<int> seqs;
        seqs.reserve(count);
        for (int i = 0; i < count; ++i) {
            seqs.push_back(dovSendMessage(pcon, 1, addresses, 0, text.c_str(), nullptr));
        }
        return seqs;
    });
    ASSERT_EQ(sending.wait_for(BULK_GUARD), std::future_status::ready);
    const std::vector<int> seqs = sending.get();
    ASSERT_GT(seqs[0], 0);
    for (int i = 1; i < count; ++i) ASSERT_EQ(seqs[i], seqs[0] + i);
    // What the stalled server left in the client, for the record.
    RecordProperty("stalled_output_bytes", outputPending());

    for (int i = 0; i < count; ++i) {
        PeerPacket packet;
        ASSERT_TRUE(peer.readPacket(&packet, BULK_READ_MS)) << "packet " << i;
        ASSERT_EQ(packet.msg, ZOLM_CS_MESSAGE);
        ASSERT_EQ(packet.seq, static_cast<uint32_t>(seqs[i]));
        ASSERT_GT(packet.body.size(), 2 * text.size());
    }
    for (int waited = 0; waited < BULK_READ_MS && outputPending() > 0; waited += 10) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_EQ(outputPending(), 0);
    expectSignsInAgain();
}

// Once the output buffer holds what it may, a request is refused with
// DOV_IO_ERROR and appends nothing, so the caller knows that message was not
// sent; every one accepted before still goes out, whole and in order.
TEST_F(HostileServerTest, FullOutputBufferRefusesRequestsAndLosesNone) {
    const std::string text(1024 * 1024, 'f');
    char address[] = "peer@example.org";
    char* addresses[] = {address};
    // flags, address, UTF-16 text and the one-space rich-text item
    const size_t bodySize = 4 + (4 + strlen(address)) + (4 + 2 * text.size()) + (4 + 1);
    std::vector<int> seqs;
    int refused = 0;
    // Twice the limit's worth: without a limit every one of them is accepted.
    const size_t attempts = 2 * DOV_OUTPUT_LIMIT / bodySize;
    while (seqs.size() < attempts && refused == 0) {
        const int result = dovSendMessage(pcon, 1, addresses, 0, text.c_str(), nullptr);
        if (result < 0) {
            refused = result;
        } else {
            seqs.push_back(result);
        }
        ASSERT_LE(static_cast<unsigned long>(outputPending()), DOV_OUTPUT_LIMIT);
    }
    EXPECT_EQ(refused, DOV_IO_ERROR);
    ASSERT_FALSE(seqs.empty());

    for (size_t i = 0; i < seqs.size(); ++i) {
        PeerPacket packet;
        ASSERT_TRUE(peer.readPacket(&packet, BULK_READ_MS)) << "packet " << i;
        ASSERT_EQ(packet.msg, ZOLM_CS_MESSAGE);
        ASSERT_EQ(packet.seq, static_cast<uint32_t>(seqs[i]));
        ASSERT_EQ(packet.body.size(), bodySize);
    }
    // The refused request took no sequence number and left no bytes behind:
    // the next packet on the wire is the next request.
    const int next = dovSendMessage(pcon, 1, addresses, 0, "after", nullptr);
    EXPECT_EQ(next, seqs.back() + 1);
    PeerPacket packet;
    ASSERT_TRUE(peer.readPacket(&packet, BULK_READ_MS));
    EXPECT_EQ(packet.msg, ZOLM_CS_MESSAGE);
    EXPECT_EQ(packet.seq, static_cast<uint32_t>(next));
    expectSignsInAgain();
}

}  // namespace
}  // namespace kivtest
