// Common ground of the hostile-server tests: a signed-in connection whose
// callback also keeps what incoming messages carried, the sizes of the core's
// buffers, the process's peak memory, and the check that the client signs in
// again once the server has done its worst.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <optional>
#include <string>

#include "engine_fixture.h"

namespace kivtest {

// How many times longer the sanitizer builds take; the time limits of the
// hostile tests are stretched by it, while what they check stays the same.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int SANITIZER_SLOWDOWN = 8;
#else
constexpr int SANITIZER_SLOWDOWN = 1;
#endif

// What one incoming message carried (absent strings as std::nullopt).
struct ReceivedMessage {
    std::optional<std::string> txt;
    std::optional<std::string> rtf;
    uint32_t back = 0;
};

// Peak resident memory of the process, restarted at the current use, so that
// a later reading shows the most the process held in between.
class PeakMemory {
  public:
    PeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = peakKiB();
    }
    // How far the peak has risen since the start, in MiB.
    long risenMiB() const { return (peakKiB() - start_) / 1024; }

  private:
    static long peakKiB() {
        std::ifstream status("/proc/self/status");
        std::string field;
        while (status >> field) {
            long value = 0;
            if (field == "VmHWM:" && status >> value) return value;
        }
        return 0;
    }
    long start_ = 0;
};

// A packet the server sends now reaches the callback whole.
inline void expectPacketArrives(ScriptedPeer& peer, EventRecorder& recorder) {
    constexpr uint32_t seq = 4242;
    const size_t before = recorder.accepted().size();
    ASSERT_TRUE(peer.send(framePacket(PLAIN_MSG, seq)));
    ASSERT_TRUE(recorder.waitFor(before + 1));
    const RecordedEvent last = recorder.accepted().back();
    EXPECT_EQ(last.code, 0);
    EXPECT_EQ(last.seq, seq);
    EXPECT_EQ(last.msg, PLAIN_MSG);
}

class HostileServerTest : public SignedInTest {
  protected:
    // A decoder that allocated what a hostile count asks for would hold
    // gigabytes; what the core legitimately needs stays far below this.
    static constexpr long MEMORY_MARGIN_MIB = 512;
    // The input buffer holds at most one body below the core's 16 MiB limit;
    // for the small bodies of these tests it stays at a few reads.
    static constexpr int INPUT_BUFFER_MARGIN = 4 * int(DOV_READ_CHUNK);

    void SetUp() override {
        SignedInTest::SetUp();
        dovSetHandler(pcon, &HostileServerTest::capture, this);
    }

    std::vector<ReceivedMessage> messages() {
        std::lock_guard<std::mutex> lock(messagesMutex_);
        return messages_;
    }

    int inputBufferSize() {
        std::lock_guard<std::mutex> lock(pcon->mutex);
        return pcon->isize;
    }
    int outputBufferSize() {
        std::lock_guard<std::mutex> lock(pcon->mutex);
        return pcon->osize;
    }

    int outputPending() {
        std::lock_guard<std::mutex> lock(pcon->mutex);
        return pcon->opos;
    }

    // The engine still serves this object: it signs in anew and the next
    // packet of the new session arrives whole.
    void expectSignsInAgain() {
        dovDisconnect(pcon);
        ASSERT_EQ(signIn(pcon, peer), DOV_OK);
        expectPacketArrives(peer, recorder);
    }

  private:
    static std::optional<std::string> textOf(const char* text) {
        return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
    }

    static int capture(TDovConnection* pcon, int code, TDovPacket* pkt, void* data) {
        auto* self = static_cast<HostileServerTest*>(data);
        if (code == 0 && pkt->msg == ZOLM_CS_MESSAGE_ACK) {
            std::lock_guard<std::mutex> lock(self->messagesMutex_);
            self->messages_.push_back({textOf(pkt->u.message.txt), textOf(pkt->u.message.rtf.text),
                                       pkt->u.message.rtf.back});
        }
        return EventRecorder::callback(pcon, code, pkt, &self->recorder);
    }

    std::mutex messagesMutex_;
    std::vector<ReceivedMessage> messages_;
};

// Little helpers for bodies.
inline Bytes utf16Lps(const std::string& ascii) {
    Bytes units;
    for (char c : ascii) units.insert(units.end(), {static_cast<unsigned char>(c), 0});
    return le32Bytes(static_cast<uint32_t>(units.size())) + units;
}

}  // namespace kivtest
