// End-to-end tests against a server that sends what no honest one would: sizes
// that lie, a compressed bomb, floods, single bytes and half packets. Each
// checks that the client reports the fault, keeps its memory, and signs in
// again afterwards.
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <vector>

#include "base64.h"
#include "engine.h"
#include "event_queue.h"
#include "functions.h"
#include "hostile_fixture.h"

namespace kivtest {
namespace {

constexpr uint32_t GOOD_SEQ = 99;
constexpr uint32_t BILLION = 1000000000;

struct Expected {
    int code;
    uint32_t seq;
    uint32_t msg;
};

struct HostileCase {
    const char* name;
    Bytes bytes;
    bool peerClosesAfter;
    std::vector<Expected> events;
};

Bytes withDlen(Bytes packet, uint32_t dlen) {
    const Bytes word = le32Bytes(dlen);
    std::copy(word.begin(), word.end(), packet.begin() + 16);
    return packet;
}

Bytes cut(const Bytes& bytes, size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size));
}

Bytes base64Lps(const Bytes& raw) {
    Bytes text((raw.size() + 2) / 3 * 4);
    const int need = base64_encode(raw.data(), static_cast<int>(raw.size()), text.data(),
                                   static_cast<int>(text.size()), 0);
    text.resize(static_cast<size_t>(need));
    return le32Bytes(static_cast<uint32_t>(text.size())) + text;
}

Bytes messageHead(uint32_t flags) {
    return le32Bytes(7) + le32Bytes(flags | ZOLM_MSG_NO_RECEIPT) + lpsBytes("peer@example.org");
}

// `count` header-only packets, numbered from 1, back to back.
Bytes burstOf(uint32_t count) {
    Bytes burst;
    burst.reserve(count * ZOLM_HEADER_SIZE);
    for (uint32_t seq = 1; seq <= count; ++seq) {
        const Bytes packet = framePacket(PLAIN_MSG, seq);
        burst.insert(burst.end(), packet.begin(), packet.end());
    }
    return burst;
}

// Events accepted out of order (their seq not 1, 2, ...) or with an error code.
size_t outOfOrder(const std::vector<RecordedEvent>& got) {
    size_t wrong = 0;
    for (size_t i = 0; i < got.size(); ++i) wrong += got[i].seq != i + 1 || got[i].code != 0;
    return wrong;
}

// The connection's backlog once it has stopped changing for a while.
int settledBacklog(const TDovConnection* pcon) {
    int last = -1;
    for (int tries = 0; tries < 100; ++tries) {
        const int now = event_backlog(pcon);
        if (now == last && now > 0) break;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return last;
}

std::vector<HostileCase> hostileCases() {
    const Bytes good = framePacket(PLAIN_MSG, GOOD_SEQ);
    const Bytes bodied = framePacket(PLAIN_MSG, 5, Bytes(100, 'x'));
    const Expected delivered{0, GOOD_SEQ, PLAIN_MSG};
    const Expected invalid{DOV_INVALID_PACKET, 0, 0};
    const Expected closed{DOV_CLOSED_BY_PEER, 0, ZOLM_CS_LOGOUT};
    const Expected notConnected{DOV_NOT_CONNECTED, 0, ZOLM_CS_LOGOUT};
    auto notParsed = [](uint32_t seq, uint32_t msg) {
        return Expected{DOV_PACKET_NOT_PARSED, seq, msg};
    };
    const Bytes groupMasks = lpsBytes("us") + lpsBytes("uussuussssus");
    const Bytes contactStart = le32Bytes(0) + le32Bytes(0) + lpsBytes("ann@example.org");
    return {
        {"header claiming 4 GiB",
         withDlen(good, 0xFFFFFFFF) + good,
         false,
         {invalid, notConnected}},
        {"header claiming 2 GiB",
         withDlen(good, 0x80000000) + good,
         false,
         {invalid, notConnected}},
        {"message text claiming 4 GiB",
         framePacket(ZOLM_CS_MESSAGE_ACK, 11, messageHead(0) + le32Bytes(0xFFFFFFFF) + Bytes{'a'}) +
             good,
         false,
         {notParsed(11, ZOLM_CS_MESSAGE_ACK), delivered}},
        {"account parameters claiming more than they hold",
         framePacket(ZOLM_CS_USER_INFO, 12,
                     lpsBytes("account.nickname") + le32Bytes(1000) + Bytes{'a'}) +
             good,
         false,
         {notParsed(12, ZOLM_CS_USER_INFO), delivered}},
        {"profile table claiming 10^9 columns",
         framePacket(ZOLM_CS_ANKETA_INFO, 13,
                     le32Bytes(1) + le32Bytes(BILLION) + le32Bytes(10) + le32Bytes(0) +
                         lpsBytes("Nickname")) +
             good,
         false,
         {notParsed(13, ZOLM_CS_ANKETA_INFO), delivered}},
        {"profile table claiming 4*10^9 rows, cut in the second",
         framePacket(ZOLM_CS_ANKETA_INFO, 14,
                     le32Bytes(1) + le32Bytes(1) + le32Bytes(0xFFFFFFFF) + le32Bytes(0) +
                         lpsBytes("Nickname") + utf16Lps("ann") + le32Bytes(100) + Bytes{'a'}) +
             good,
         false,
         {notParsed(14, ZOLM_CS_ANKETA_INFO), delivered}},
        {"contact list claiming 10^9 groups",
         framePacket(
             ZOLM_CS_CONTACT_LIST, 15,
             le32Bytes(0) + le32Bytes(BILLION) + groupMasks + le32Bytes(0) + utf16Lps("G")) +
             good,
         false,
         {notParsed(15, ZOLM_CS_CONTACT_LIST), delivered}},
        {"contact list claiming 10^9 groups and holding none",
         framePacket(ZOLM_CS_CONTACT_LIST, 16, le32Bytes(0) + le32Bytes(BILLION) + groupMasks) +
             good,
         false,
         {notParsed(16, ZOLM_CS_CONTACT_LIST), delivered}},
        {"contact list whose contact claims a 4 GiB nickname",
         framePacket(
             ZOLM_CS_CONTACT_LIST, 17,
             le32Bytes(0) + le32Bytes(0) + groupMasks + contactStart + le32Bytes(0xFFFFFFFF)) +
             good,
         false,
         {notParsed(17, ZOLM_CS_CONTACT_LIST), delivered}},
        {"authorization request whose nickname claims 4 GiB",
         framePacket(ZOLM_CS_MESSAGE_ACK, 18,
                     messageHead(ZOLM_MSG_AUTHORIZE) +
                         base64Lps(le32Bytes(2) + le32Bytes(0xFFFFFFF0) + Bytes{'a', 0})) +
             good,
         false,
         {notParsed(18, ZOLM_CS_MESSAGE_ACK), delivered}},
        {"offline message claiming 2 GiB",
         framePacket(ZOLM_CS_OFFLINE_MESSAGE_ACK, 19,
                     Bytes(8, 1) + le32Bytes(0x7FFFFFFF) + Bytes{'F'}) +
             good,
         false,
         {notParsed(19, ZOLM_CS_OFFLINE_MESSAGE_ACK), delivered}},
        {"server closes in the middle of a body", cut(bodied, 94), true, {closed, notConnected}},
        {"server closes in the middle of a header", cut(bodied, 20), true, {closed, notConnected}},
    };
}

class HostileCaseTest : public HostileServerTest,
                        public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileCaseTest, ReportsKeepsItsMemoryAndSignsInAgain) {
    const HostileCase& c = GetParam();
    const PeakMemory peak;
    ASSERT_TRUE(peer.send(c.bytes));
    if (c.peerClosesAfter) peer.closeClient();
    ASSERT_TRUE(recorder.waitFor(c.events.size()));
    const std::vector<RecordedEvent> got = recorder.accepted();
    for (size_t i = 0; i < c.events.size(); ++i) {
        EXPECT_EQ(got[i].code, c.events[i].code) << "event " << i;
        EXPECT_EQ(got[i].seq, c.events[i].seq) << "event " << i;
        EXPECT_EQ(got[i].msg, c.events[i].msg) << "event " << i;
    }
    // A closed connection is reported again whenever the I/O thread wakes;
    // nothing else may follow.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::vector<RecordedEvent> after = recorder.accepted();
    for (size_t i = c.events.size(); i < after.size(); ++i) {
        EXPECT_EQ(after[i].code, DOV_NOT_CONNECTED) << "event " << i;
    }
    EXPECT_LT(peak.risenMiB(), MEMORY_MARGIN_MIB);
    EXPECT_LE(inputBufferSize(), INPUT_BUFFER_MARGIN);
    expectSignsInAgain();
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileCaseTest, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The zlib stream of a packed rich-text block whose RTF part is `rtfLen` zero
// bytes: a few hundred kilobytes that inflate to rtfLen + 16 bytes.
Bytes zeroRichTextStream(uint32_t rtfLen) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15, 9, Z_RLE), Z_OK);
    Bytes out;
    std::vector<unsigned char> chunk(1 << 20, 0);
    std::vector<unsigned char> buffer(1 << 16);
    auto feed = [&](const unsigned char* data, size_t size, int flush) {
        zs.next_in = const_cast<unsigned char*>(data);
        zs.avail_in = static_cast<uInt>(size);
        do {
            zs.next_out = buffer.data();
            zs.avail_out = static_cast<uInt>(buffer.size());
            deflate(&zs, flush);
            out.insert(out.end(), buffer.data(), zs.next_out);
        } while (zs.avail_out == 0);
    };
    const Bytes head = le32Bytes(2) + le32Bytes(rtfLen);
    feed(head.data(), head.size(), Z_NO_FLUSH);
    for (uint32_t left = rtfLen; left > 0;) {
        const uint32_t n = std::min<uint32_t>(left, static_cast<uint32_t>(chunk.size()));
        feed(chunk.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    const Bytes tail = le32Bytes(4) + le32Bytes(0x00FFEEDD);
    feed(tail.data(), tail.size(), Z_FINISH);
    deflateEnd(&zs);
    return out;
}

// A rich-text item that inflates to 1 GiB is dropped, not inflated; the
// message itself is delivered without it.
TEST_F(HostileServerTest, RichTextBombIsDroppedAndTheMessageDelivered) {
    const Bytes bomb = zeroRichTextStream((1u << 30) - 16);
    ASSERT_LT(bomb.size(), 4u << 20);
    const PeakMemory peak;
    ASSERT_TRUE(peer.send(framePacket(
        ZOLM_CS_MESSAGE_ACK, 21, messageHead(ZOLM_MSG_RTF) + utf16Lps("bomb") + base64Lps(bomb))));
    ASSERT_TRUE(recorder.waitFor(1, 20000));
    EXPECT_EQ(recorder.accepted()[0].code, 0);
    const std::vector<ReceivedMessage> got = messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].txt, "bomb");
    EXPECT_EQ(got[0].rtf, std::nullopt);
    EXPECT_EQ(got[0].back, 0xFFFFFFFFu);
    EXPECT_LT(peak.risenMiB(), MEMORY_MARGIN_MIB);
    expectSignsInAgain();
}

// 100,000 header-only packets in one burst all arrive, in order, while the
// input buffer stays at the size of a few reads.
TEST_F(HostileServerTest, BurstOfTinyPacketsIsDeliveredInOrder) {
    constexpr uint32_t count = 100000;
    const Bytes burst = burstOf(count);
    const PeakMemory peak;
    ASSERT_TRUE(peer.send(burst));
    ASSERT_TRUE(recorder.waitFor(count, 60000));
    EXPECT_EQ(outOfOrder(recorder.accepted()), 0u);
    EXPECT_LE(inputBufferSize(), INPUT_BUFFER_MARGIN);
    EXPECT_LT(peak.risenMiB(), MEMORY_MARGIN_MIB);
    expectSignsInAgain();
}

// A flood while the callback is stuck: the I/O thread stops reading once the
// connection holds its mark of undelivered events, so the queue stays bounded
// (the rest waits in the socket), and once the callback runs again every event
// arrives, in order.
TEST_F(HostileServerTest, FloodWhileTheCallbackIsStuckKeepsTheQueueBounded) {
    constexpr uint32_t count = 3 * DOV_EVENT_BACKLOG_MARK;
    // One read past the mark at most: a read's worth of header-only packets.
    constexpr int bound = DOV_EVENT_BACKLOG_MARK + int(DOV_READ_CHUNK) / ZOLM_HEADER_SIZE + 1;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> mostQueued{0};
    recorder.setRule([&](const RecordedEvent& event) {
        released.wait();
        mostQueued = std::max(mostQueued.load(), event_backlog(event.pcon));
        return 0;
    });
    const Bytes flood = burstOf(count);
    // Nothing below may leave the test before the callback is released.
    // The peer's send blocks while the client reads nothing.
    auto sending = std::async(std::launch::async, [&] { return peer.send(flood); });
    const int queued = settledBacklog(pcon);
    EXPECT_GE(queued, DOV_EVENT_BACKLOG_MARK);
    EXPECT_LE(queued, bound);

    release.set_value();
    ASSERT_TRUE(sending.get());
    ASSERT_TRUE(recorder.waitFor(count, 60000));
    EXPECT_EQ(outOfOrder(recorder.accepted()), 0u);
    EXPECT_LE(mostQueued, bound);
    recorder.setRule(nullptr);
    expectSignsInAgain();
}

// A packet that arrives one byte per read is delivered once, whole, after its
// last byte.
TEST_F(HostileServerTest, PacketDeliveredOneByteAtATime) {
    const Bytes packet =
        framePacket(ZOLM_CS_MESSAGE_ACK, 31, messageHead(0) + utf16Lps("one byte at a time"));
    for (size_t i = 0; i + 1 < packet.size(); ++i) {
        ASSERT_TRUE(peer.send(Bytes{packet[i]}));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(staysAt(0));
    ASSERT_TRUE(peer.send(Bytes{packet.back()}));
    ASSERT_TRUE(recorder.waitFor(1));
    ASSERT_TRUE(staysAt(1));
    const std::vector<ReceivedMessage> got = messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].txt, "one byte at a time");
    EXPECT_LE(inputBufferSize(), INPUT_BUFFER_MARGIN);
    expectSignsInAgain();
}

}  // namespace
}  // namespace kivtest
