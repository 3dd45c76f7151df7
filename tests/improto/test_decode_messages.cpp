// Incoming messages, authorization requests and offline messages, with the
// receipts and deletions the core queues for them by itself.
#include <zlib.h>

#include "core_settings.h"
#include "decode.h"
#include "decode_fixture.h"

namespace {

using wire::Body;
using wire::Bytes;

// The receipt the server expects: LPS address, u32 msg_id.
Bytes receiptBody(const std::string& address, uint32_t msgId) {
    return Body().str(address).u32(msgId).bytes;
}

// Rich-text item content: base64 of the zlib stream of {2, R, text, 4, back}.
std::string packedRtf(const std::string& rtf, uint32_t back) {
    // The last two numbers have the same bytes as an LPS of length 4 that holds back.
    const Bytes block = Body().u32(2).str(rtf).u32(4).u32(back).bytes;
    // compressBound gives the worst-case size. compress2 takes zlen as the capacity and changes it
    // to the size used; without the resize below, unused bytes would be encoded after the stream.
    uLongf zlen = compressBound(block.size());
    Bytes z(zlen);
    EXPECT_EQ(compress2(z.data(), &zlen, block.data(), block.size(), 9), Z_OK);
    z.resize(zlen);
    return wire::base64(z);
}

// The start shared by incoming messages: id, flags and sender. The tests append the text and
// whatever the flags call for, or leave it out to break the packet.
Body message(uint32_t msgId, uint32_t flags, const std::string& from) {
    Body body;
    body.u32(msgId).u32(flags).str(from);
    return body;
}

// The SMS gateway is a setting of the core and not of the connection, so it is cleared after each
// test, before the base class cleans up; otherwise it could redirect receipts in a later test.
class MessageTest : public DecodeTest {
  protected:
    void TearDown() override {
        dovSetSmsGateway(nullptr);
        DecodeTest::TearDown();
    }
};

TEST_F(MessageTest, Utf16MessageIsDeliveredAndReceipted) {
    ASSERT_EQ(decode(ZOLM_CS_MESSAGE_ACK, message(77, 0, "a@example.org").utf16(u"Привет, мир")),
              0);
    const auto& m = pkt.u.message;
    EXPECT_EQ(m.msg_id, 77u);
    EXPECT_EQ(text(m.from), "a@example.org");
    EXPECT_EQ(text(m.txt), "Привет, мир");
    // With flags 0 there is neither nick nor rich text, and the background colour stays 0.
    EXPECT_EQ(m.nick, nullptr);
    EXPECT_EQ(m.rtf.text, nullptr);
    EXPECT_EQ(m.rtf.back, 0u);
    const auto queued = t.queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].magic, 0xDEADBEEFu);
    EXPECT_EQ(queued[0].msg, ZOLM_CS_MESSAGE_RECV);
    // The receipt is 21 bytes: a four-byte length, the 13 characters of the address and the
    // four-byte id.
    EXPECT_EQ(queued[0].dlen, 4 + 13 + 4u);
    EXPECT_EQ(queued[0].body, receiptBody("a@example.org", 77));
}

TEST_F(MessageTest, Cp1251MessageArrivesAsUtf8) {
    // CP1251 has one byte per letter here, while the UTF-8 result has two, so six bytes become
    // twelve.
    const Bytes privet = {0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2};
    ASSERT_EQ(decode(ZOLM_CS_MESSAGE_ACK, message(1, ZOLM_MSG_CP1251, "a@example.org").lps(privet)),
              0);
    EXPECT_EQ(text(pkt.u.message.txt), "Привет");
}

TEST_F(MessageTest, ReceiptAddressFollowsTheFlags) {
    struct Case {
        const char* name;
        uint32_t flags;
        const char* gateway;
        const char* receiptTo;  // NULL: no receipt
    };
    // The gateway replaces the sender for the SMS flag alone: a typing notice goes back to the
    // sender even when a gateway is set, and so does an SMS receipt when there is none.
    const Case cases[] = {
        {"no receipt wanted", ZOLM_MSG_NO_RECEIPT, nullptr, nullptr},
        {"sms to the gateway", ZOLM_MSG_SMS, "sms@gateway.example.org", "sms@gateway.example.org"},
        {"sms without a gateway", ZOLM_MSG_SMS, nullptr, "+79990001122"},
        {"typing notice", ZOLM_MSG_TYPING, "sms@gateway.example.org", "+79990001122"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Output from the case before is dropped, so the size of the queue speaks for this case.
        t.con.opos = 0;
        ASSERT_EQ(dovSetSmsGateway(c.gateway), 0);
        ASSERT_EQ(decode(ZOLM_CS_MESSAGE_ACK, message(9, c.flags, "+79990001122").utf16(u"x")), 0);
        const auto queued = t.queued();
        if (c.receiptTo == nullptr) {
            EXPECT_TRUE(queued.empty());
            continue;
        }
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].body, receiptBody(c.receiptTo, 9));
    }
}

TEST_F(MessageTest, RichTextIsUnpackedAndADamagedOneIsDroppedButDelivered) {
    ASSERT_EQ(decode(ZOLM_CS_MESSAGE_ACK, message(2, ZOLM_MSG_RTF, "a@example.org")
                                              .utf16(u"hi")
                                              .str(packedRtf("{\\rtf1 hi}", 0x00FF00))),
              0);
    EXPECT_EQ(text(pkt.u.message.rtf.text), "{\\rtf1 hi}");
    EXPECT_EQ(pkt.u.message.rtf.back, 0x00FF00u);

    ASSERT_EQ(decode(ZOLM_CS_MESSAGE_ACK,
                     message(3, ZOLM_MSG_RTF, "a@example.org").utf16(u"hi").str("bm90IHpsaWI=")),
              0);
    EXPECT_EQ(text(pkt.u.message.txt), "hi");
    EXPECT_EQ(pkt.u.message.rtf.text, nullptr);
    // Damaged rich text leaves 0xFFFFFFFF as its colour, while a message without the RTF flag has
    // 0, so a caller can tell the two apart.
    EXPECT_EQ(pkt.u.message.rtf.back, 0xFFFFFFFFu);

    // The item itself missing fails the packet.
    EXPECT_NE(decode(ZOLM_CS_MESSAGE_ACK, message(4, ZOLM_MSG_RTF, "a@example.org").utf16(u"hi")),
              0);
}

TEST_F(MessageTest, ABrokenMessageIsStillReceiptedWhenItsSenderWasRead) {
    // The text claims 99 bytes and none follow. Id and sender were read by then, which is enough
    // for the receipt, so it is queued although decode fails.
    EXPECT_NE(decode(ZOLM_CS_MESSAGE_ACK, message(5, 0, "a@example.org").u32(99)), 0);
    auto queued = t.queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].body, receiptBody("a@example.org", 5));

    t.con.opos = 0;
    // Here the sender itself claims 50 bytes and has three, so there is no address to send a
    // receipt to.
    EXPECT_NE(decode(ZOLM_CS_MESSAGE_ACK, Body().u32(6).u32(0).u32(50).raw("abc")), 0);
    EXPECT_TRUE(t.queued().empty());
}

// The body of an authorization request: an item count, then nick and text as UTF-16, packed in
// base64. It stands where an ordinary message has its text.
std::string authBlob(uint32_t count, const std::u16string& nick, const std::u16string& txt) {
    return wire::base64(Body().u32(count).utf16(nick).utf16(txt).bytes);
}

TEST_F(MessageTest, AuthorizationRequestFillsNickAndText) {
    ASSERT_EQ(decode(ZOLM_CS_MESSAGE_ACK, message(8, ZOLM_MSG_AUTHORIZE, "c@example.org")
                                              .str(authBlob(2, u"Катя", u"Добавь меня"))),
              0);
    EXPECT_EQ(text(pkt.u.message.nick), "Катя");
    EXPECT_EQ(text(pkt.u.message.txt), "Добавь меня");
    EXPECT_EQ(pkt.u.message.rtf.text, nullptr);
}

TEST_F(MessageTest, MalformedAuthorizationFailsThePacketAfterTheReceipt) {
    // The count of 1 is below the two items needed. decode passes on the -2 of parse_auth, and the
    // receipt is queued all the same.
    EXPECT_EQ(decode(ZOLM_CS_MESSAGE_ACK, message(8, ZOLM_MSG_AUTHORIZE, "c@example.org")
                                              .str(authBlob(1, u"Катя", u"Добавь меня"))),
              -2);
    const auto queued = t.queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].body, receiptBody("c@example.org", 8));
}

TEST_F(MessageTest, AuthorizationBlobChecksInOrder) {
    const Bytes nick = Body::utf16Bytes(u"Nick");
    const Bytes txt = Body::utf16Bytes(u"Text");
    struct Case {
        const char* name;
        Bytes blob;
        int result;
    };
    // Each failing blob passes the checks before its own, so the codes also fix their order.
    // "Nick" is eight bytes, so a claim of 9 is short by one. The huge lengths aim at the
    // arithmetic: 0xFFFFFFFC plus 4 wraps to 0 in 32 bits, and 0x7FFFFFFF plus anything leaves the
    // signed range, so a check that adds before comparing could let them through.
    const Case cases[] = {
        {"complete", Body().u32(2).lps(nick).lps(txt).bytes, 0},
        {"more items ignored", Body().u32(3).lps(nick).lps(txt).str("x").bytes, 0},
        {"too small", Bytes{2, 0, 0}, -1},
        {"count below 2", Body().u32(1).lps(nick).lps(txt).bytes, -2},
        {"no nick length", Body().u32(2).raw(Bytes{8, 0}).bytes, -3},
        {"nick cut short", Body().u32(2).u32(9).raw(nick).bytes, -4},
        {"huge nick length", Body().u32(2).u32(0xFFFFFFFC).raw(nick).bytes, -4},
        {"no text length", Body().u32(2).lps(nick).raw(Bytes{1}).bytes, -5},
        {"text cut short", Body().u32(2).lps(nick).u32(9).raw(txt).bytes, -6},
        {"huge text length", Body().u32(2).lps(nick).u32(0x7FFFFFFF).raw(txt).bytes, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // parse_auth is called without decode here, so the test itself releases the strings of the
        // last case and sets the message code.
        free_packet(&pkt);
        pkt.msg = ZOLM_CS_MESSAGE_ACK;
        EXPECT_EQ(parse_auth(&t.con, &pkt, wire::base64(c.blob).c_str()), c.result);
        if (c.result == 0) {
            EXPECT_EQ(text(pkt.u.message.nick), "Nick");
            EXPECT_EQ(text(pkt.u.message.txt), "Text");
        }
    }
}

// A stored message in MIME form.
std::string mimeMessage(const std::string& version, const std::string& eol) {
    // The text part is base64 of UTF-16LE, as its headers declare. An empty line separates the
    // main headers from the parts, and eol is a parameter so that both line endings can be tried.
    const std::string txt = wire::base64(Body::utf16Bytes(u"Оффлайн"));
    return "From: d@example.org" + eol + "Date: Mon, 1 Feb 2010 10:00:00 +0300" + eol +
           "X-ZOLM-Version: " + version + eol + "X-ZOLM-Flags: 00000080" + eol +
           "Content-Type: multipart/alternative; boundary=BOUND" + eol + eol + "--BOUND" + eol +
           "Content-Type: text/plain; charset=UTF-16LE" + eol +
           "Content-Transfer-Encoding: base64" + eol + txt + eol + "--BOUND" + eol +
           "Content-Type: application/x-zolm-rtf" + eol + "Content-Transfer-Encoding: base64" +
           eol + packedRtf("{\\rtf1 off}", 0x123456) + eol + "--BOUND--" + eol;
}

const Bytes UIDL = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};

TEST_F(MessageTest, OfflineMessageIsDecodedAndDeleted) {
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CRLF" : "LF");
        t.con.opos = 0;
        ASSERT_EQ(
            decode(ZOLM_CS_OFFLINE_MESSAGE_ACK, Body().raw(UIDL).str(mimeMessage("1.7", eol))), 0);
        const auto& o = pkt.u.offline_message;
        EXPECT_EQ(Bytes(o.uidl, o.uidl + 8), UIDL);
        EXPECT_EQ(text(o.from), "d@example.org");
        EXPECT_EQ(text(o.date), "Mon, 1 Feb 2010 10:00:00 +0300");
        // The header says 00000080 and is read as hexadecimal; as decimal it would give 0x50.
        EXPECT_EQ(o.flags, 0x80u);
        EXPECT_EQ(text(o.txt), "Оффлайн");
        EXPECT_EQ(text(o.rtf.text), "{\\rtf1 off}");
        EXPECT_EQ(o.rtf.back, 0x123456u);
        const auto queued = t.queued();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].msg, ZOLM_CS_DELETE_OFFLINE_MESSAGE);
        EXPECT_EQ(queued[0].dlen, 8u);
        // The deletion carries the eight id bytes alone, with no length in front.
        EXPECT_EQ(queued[0].body, UIDL);
    }
}

TEST_F(MessageTest, UnparsableOfflineMessageIsDeliveredWithItsUidlAndStillDeleted) {
    // A version of "2", text that is no MIME message and an empty string each leave the parsed
    // fields unset. The packet still succeeds, because its id could be read, and that id is what
    // the deletion needs.
    for (const std::string& stored :
         {mimeMessage("2", "\n"), std::string("garbage"), std::string()}) {
        t.con.opos = 0;
        ASSERT_EQ(decode(ZOLM_CS_OFFLINE_MESSAGE_ACK, Body().raw(UIDL).str(stored)), 0);
        const auto& o = pkt.u.offline_message;
        EXPECT_EQ(Bytes(o.uidl, o.uidl + 8), UIDL);
        EXPECT_EQ(o.from, nullptr);
        EXPECT_EQ(o.txt, nullptr);
        EXPECT_EQ(o.rtf.back, 0u);
        const auto queued = t.queued();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].body, UIDL);
    }
}

TEST_F(MessageTest, UnreadableOfflinePacketFailsWithoutDeletion) {
    EXPECT_NE(decode(ZOLM_CS_OFFLINE_MESSAGE_ACK, Body().raw(Bytes{1, 2, 3, 4, 5, 6, 7})), 0);
    // The id is complete, but the stored message claims 40 bytes and has five. Such a packet is
    // broken rather than unparsable, so nothing is deleted although the id is known.
    EXPECT_NE(decode(ZOLM_CS_OFFLINE_MESSAGE_ACK, Body().raw(UIDL).u32(40).raw("short")), 0);
    EXPECT_TRUE(t.queued().empty());
}

}  // namespace
