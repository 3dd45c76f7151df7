// Framing and dispatch of the connection engine against a scripted server.
#include <vector>

#include "functions.h"

#include "engine_fixture.h"

namespace kivtest {
namespace {

// One event the recorder must have accepted, compared field by field in order of arrival. In the
// case table, framing errors and lost connections carry seq 0, because no packet of the server
// stands behind them.
struct Expected {
    int code;
    uint32_t seq;
    uint32_t msg;
};

// The server sends each chunk in turn; after it, `eventsAfter` events have arrived.
struct Chunk {
    Bytes bytes;
    // Total since the case began, not what this chunk adds: a packet split over three reads counts
    // 0, 0, 1.
    size_t eventsAfter;
};

struct FramingCase {
    const char* name;
    std::vector<Chunk> chunks;
    std::vector<Expected> events;
    // The wait for the client's close is tied to this flag, but only in cases that send chunks.
    bool closesConnection;
};

// Copies the half-open range [from, to). There is no bounds check, so callers must keep from <= to
// <= b.size().
Bytes slice(const Bytes& b, size_t from, size_t to) {
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(to));
}

std::vector<FramingCase> framingCases() {
    // The header takes 44 bytes, so the cuts at 10 and 50 below fall inside the header and inside
    // the body, while the cut at 44 falls exactly between them.
    const Bytes first = framePacket(PLAIN_MSG, 7, lpsBytes("first body"));
    const Bytes second = framePacket(PLAIN_MSG + 1, 8);
    const Bytes shortLogout = framePacket(ZOLM_CS_LOGOUT, 9, Bytes{1, 2});
    Bytes huge = framePacket(PLAIN_MSG, 10);
    // Bytes 16 to 19 hold the body length, low byte first: 01 00 00 01 is 0x01000001. No such body
    // follows, so the error must come from the length alone and not from waiting for the data.
    huge[16] = 0x01, huge[17] = 0x00, huge[18] = 0x00, huge[19] = 0x01;  // 16 MiB + 1
    // A framing error or the end of the stream gives two events, the cause and then
    // DOV_NOT_CONNECTED. An undecodable body gives one event that keeps its own seq and msg, and
    // the packet after it is still delivered.
    return {
        {"two packets in one read",
         {{first + second, 2}},
         {{0, 7, PLAIN_MSG}, {0, 8, PLAIN_MSG + 1}},
         false},
        {"a packet split over three reads",
         {{slice(first, 0, 10), 0}, {slice(first, 10, 50), 0}, {slice(first, 50, first.size()), 1}},
         {{0, 7, PLAIN_MSG}},
         false},
        {"a header alone waits for its body",
         {{slice(first, 0, 44), 0}, {slice(first, 44, first.size()), 1}},
         {{0, 7, PLAIN_MSG}},
         false},
        {"bad magic closes and hides what follows",
         {{framePacket(PLAIN_MSG, 3, {}, 0xDEADBEEE) + first, 2}},
         {{DOV_INVALID_PACKET, 0, 0}, {DOV_NOT_CONNECTED, 0, ZOLM_CS_LOGOUT}},
         true},
        {"an undecodable body, then a good packet",
         {{shortLogout + first, 2}},
         {{DOV_PACKET_NOT_PARSED, 9, ZOLM_CS_LOGOUT}, {0, 7, PLAIN_MSG}},
         false},
        {"a body over 16 MiB is a framing error",
         {{huge, 2}},
         {{DOV_INVALID_PACKET, 0, 0}, {DOV_NOT_CONNECTED, 0, ZOLM_CS_LOGOUT}},
         true},
        {"end of stream",
         {},
         {{DOV_CLOSED_BY_PEER, 0, ZOLM_CS_LOGOUT}, {DOV_NOT_CONNECTED, 0, ZOLM_CS_LOGOUT}},
         true},
    };
}

class FramingTest : public SignedInTest, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(FramingTest, DeliversWhatTheBytesHold) {
    const FramingCase& c = GetParam();
    for (const Chunk& chunk : c.chunks) {
        ASSERT_TRUE(peer.send(chunk.bytes));
        if (chunk.eventsAfter > 0) {
            ASSERT_TRUE(recorder.waitFor(chunk.eventsAfter));
        }
        // Catches an event that comes too early, for example one raised from a header whose body
        // is still on its way.
        ASSERT_TRUE(staysAt(chunk.eventsAfter));
    }
    // A case without chunks stands for a server that hangs up without sending anything more.
    if (c.chunks.empty()) peer.closeClient();
    // The count must be reached before the loop below indexes got by the positions of c.events.
    ASSERT_TRUE(recorder.waitFor(c.events.size()));
    ASSERT_TRUE(staysAt(c.events.size()));
    const std::vector<RecordedEvent> got = recorder.accepted();
    for (size_t i = 0; i < c.events.size(); ++i) {
        EXPECT_EQ(got[i].code, c.events[i].code) << "event " << i;
        EXPECT_EQ(got[i].seq, c.events[i].seq) << "event " << i;
        EXPECT_EQ(got[i].msg, c.events[i].msg) << "event " << i;
    }
    // In the case without chunks the server itself closed, so there is no close by the client to
    // wait for.
    if (c.closesConnection && !c.chunks.empty()) {
        EXPECT_TRUE(peer.waitClientClosed());
    }
    // Reads the first entry unconditionally, so every case has to list at least one event.
    if (c.events[0].code == DOV_INVALID_PACKET) {
        EXPECT_STREQ(pcon->errstr, "invalid packet");
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, FramingTest, ::testing::ValuesIn(framingCases()),
                         [](const auto& info) {
                             // GoogleTest does not accept spaces or punctuation in these names, so
                             // "end of stream" becomes "endofstream". Case names must still differ
                             // after this.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                             }
                             return name;
                         });

// A later wake-up of the I/O thread reports the lost connection once more.
TEST_F(SignedInTest, LostConnectionIsReportedOnEveryWakeUp) {
    peer.closeClient();
    // These are the two events of the "end of stream" case; the third can then come only from the
    // wake-up.
    ASSERT_TRUE(recorder.waitFor(2));
    wakeup_connection();
    ASSERT_TRUE(recorder.waitFor(3));
    EXPECT_EQ(recorder.accepted()[2].code, DOV_NOT_CONNECTED);
}

// Output queued for a connection the peer has reset: the failed send is an
// error event, not a signal that ends the process.
TEST_F(SignedInTest, SendingToAResetPeerIsAnErrorNotASignal) {
    {
        // Held across the reset, the pause and the queuing, so that code which takes this mutex
        // cannot act on the reset before the ping is in the output buffer.
        std::lock_guard<std::mutex> lock(pcon->mutex);
        peer.resetClient();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        put_hdr(pcon, ZOLM_CS_PING, 0);
    }
    // Called after the lock is released, so the engine can take it and try to send the queued
    // ping.
    wakeup_connection();
    ASSERT_TRUE(recorder.waitFor(2));
    const std::vector<RecordedEvent> got = recorder.accepted();
    EXPECT_EQ(got[0].code, DOV_IO_ERROR);
    EXPECT_EQ(got[1].code, DOV_IO_ERROR);
    EXPECT_EQ(got[1].msg, ZOLM_CS_LOGOUT);
}

}  // namespace
}  // namespace kivtest
