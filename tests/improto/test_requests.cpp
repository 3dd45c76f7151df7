// Outbound requests, byte for byte: the packets the writers append to a
// connection's output buffer, and the connection tests of the public calls.
#include <zlib.h>

#include "improto.h"
#include "request_queue.h"
#include "richtext_pack.h"
#include "wire_bytes.h"

#include <gtest/gtest.h>

namespace {

using wire::Body;
using wire::Bytes;

// GoogleTest builds a new fixture for each test, so the output buffer starts empty and the first
// request of a test is numbered 1. Tests call a writer, then only() to parse and check what it
// appended, then reset() before the next writer.
class RequestTest : public ::testing::Test {
  protected:
    wire::TestConnection t;

    // The one packet the request queued, checked for header and dlen.
    wire::Packet only(uint32_t msg) {
        // A failed count is reported without stopping the test, so the empty case must return a
        // blank packet before queued[0] is read. The last check ties opos to the 44 header bytes
        // plus the body, which shows that nothing trails the packet. Header bytes 20 to 43 have to
        // be zero.
        const auto queued = t.queued();
        EXPECT_EQ(queued.size(), 1u);
        if (queued.empty()) return {};
        const wire::Packet& p = queued[0];
        EXPECT_EQ(p.magic, 0xDEADBEEFu);
        EXPECT_EQ(p.proto, 0x00010012u);
        EXPECT_EQ(p.msg, msg);
        EXPECT_EQ(p.dlen, p.body.size());
        EXPECT_EQ(Bytes(p.header.begin() + 20, p.header.end()), Bytes(24, 0));
        EXPECT_EQ(t.con.opos, static_cast<int>(44 + p.body.size()));
        return p;
    }
    // Rewinds the buffer so that only() again finds a single packet. The sequence counter is left
    // alone, so numbering continues across a reset and later expectations in the same test count
    // the earlier requests.
    void reset() { t.con.opos = 0; }
};

// One space in UTF-16LE. The writers send it where a wide text is null, while narrow texts get the
// one-byte " ".
const Bytes SPACE16 = {0x20, 0x00};

TEST_F(RequestTest, MessageToOneAddress) {
    char addr[] = "a@example.org";
    char* list[] = {addr};
    // The caller's multicast and RTF bits do not reach the wire: with one address and no rich
    // text, only 0x4000 is left. The writer derives both bits from the arguments. The closing " "
    // in the expected body takes the place of the rich-text item.
    const int seq =
        queue_message(&t.con, 1, list, ZOLM_MSG_MULTICAST | ZOLM_MSG_RTF | 0x4000, "hi", nullptr);
    EXPECT_EQ(seq, 1);
    const auto p = only(ZOLM_CS_MESSAGE);
    EXPECT_EQ(p.seq, 1u);
    EXPECT_EQ(p.body, Body().u32(0x4000).str("a@example.org").utf16(u"hi").str(" ").bytes);
}

TEST_F(RequestTest, MessageToSeveralAddressesNestsTheList) {
    char a[] = "a@example.org", b[] = "bb@example.org", c[] = "c@x.org";
    char* list[] = {a, b, c};
    // Flags of 0 still go out as ZOLM_MSG_MULTICAST because there is more than one address. The
    // addresses are length-prefixed one by one, and the joined list is wrapped in a length of its
    // own, so a reader can step over the whole list as a single item.
    ASSERT_GT(queue_message(&t.con, 3, list, 0, nullptr, nullptr), 0);
    const Bytes nested = Body().str(a).str(b).str(c).bytes;
    EXPECT_EQ(only(ZOLM_CS_MESSAGE).body,
              Body().u32(ZOLM_MSG_MULTICAST).lps(nested).lps(SPACE16).str(" ").bytes);
}

TEST_F(RequestTest, MessageWithRichTextCarriesThePackedItem) {
    char addr[] = "a@example.org";
    char* list[] = {addr};
    char rtfText[] = "{\\rtf1 bold}";
    // The record holds a plain char pointer, hence the writable array. Passing the record is
    // enough to make the writer add ZOLM_MSG_RTF to the caller's flags.
    const TDovRTF rtf{rtfText, 0x00FFEE};
    ASSERT_GT(queue_message(&t.con, 1, list, ZOLM_MSG_WAKEUP, "x", &rtf), 0);
    const auto p = only(ZOLM_CS_MESSAGE);
    // flags, recipient, text, then the rich-text item.
    const Bytes head = Body().u32(ZOLM_MSG_WAKEUP | ZOLM_MSG_RTF).str(addr).utf16(u"x").bytes;
    // Guards the reads below: without at least four bytes after the head, le32 would run past the
    // body.
    ASSERT_GT(p.body.size(), head.size() + 4);
    EXPECT_EQ(Bytes(p.body.begin(), p.body.begin() + head.size()), head);
    // The item's length must account for exactly the rest of the body, which proves that the rich
    // text is the last field and makes the range used for the string valid.
    const uint32_t itemLen = wire::le32(p.body.data() + head.size());
    ASSERT_EQ(head.size() + 4 + itemLen, p.body.size());
    // The item is base64 of a zlib stream of {2, R, text, 4, back}.
    const std::string item(p.body.begin() + head.size() + 4, p.body.end());
    // pack_rtf hands over an allocated string, which the caller releases with free.
    char* owned = pack_rtf(&rtf);
    EXPECT_EQ(item, owned);
    free(owned);
}

// A zero or negative count, a null list and a null entry within the count are all refused. One
// null among three addresses rejects the whole message instead of sending to the other two. A
// refusal leaves the sequence counter at 0, so it uses up no number.
TEST_F(RequestTest, MessageWithoutUsableAddressesSendsNothing) {
    char a[] = "a@example.org";
    char* withNullSecond[] = {a, nullptr, a};
    char* nullFirst[] = {nullptr};
    EXPECT_EQ(queue_message(&t.con, 0, withNullSecond, 0, "x", nullptr), DOV_NO_ADDRESS);
    EXPECT_EQ(queue_message(&t.con, -1, withNullSecond, 0, "x", nullptr), DOV_NO_ADDRESS);
    EXPECT_EQ(queue_message(&t.con, 1, nullFirst, 0, "x", nullptr), DOV_NO_ADDRESS);
    EXPECT_EQ(queue_message(&t.con, 3, withNullSecond, 0, "x", nullptr), DOV_NO_ADDRESS);
    EXPECT_EQ(queue_message(&t.con, 1, nullptr, 0, "x", nullptr), DOV_NO_ADDRESS);
    EXPECT_EQ(t.con.opos, 0);
    EXPECT_EQ(t.con.seqnum, 0);
}

// Unlike queue_message, this writer returns DOV_OK and not the sequence number, so the test reads
// the counter itself. It stands at 2 at the end because both requests were counted despite the
// reset between them.
TEST_F(RequestTest, Sms) {
    EXPECT_EQ(queue_sms(&t.con, 0, "+79990001122", "Текст"), DOV_OK);
    EXPECT_EQ(only(ZOLM_CS_SMS).body, Body().u32(0).str("+79990001122").utf16(u"Текст").bytes);
    reset();
    EXPECT_EQ(queue_sms(&t.con, 5, "+7", nullptr), DOV_OK);
    EXPECT_EQ(only(ZOLM_CS_SMS).body, Body().u32(5).str("+7").lps(SPACE16).bytes);
    EXPECT_EQ(t.con.seqnum, 2);
}

// The wire columns hold what each argument should become. Null and empty texts both turn into a
// single space, as the second and third rows show, and a null phone does the same in one-byte
// form. The third row also carries a group position in the top byte of the flags: 3 << 24 adds
// 0x03000000.
TEST_F(RequestTest, AddContactCarriesTheAuthorizationBlob) {
    struct Case {
        const char* name;
        uint32_t flags;
        const char *ownNick, *contactName, *phone, *msg;
        std::u16string wireNick, wireName, wireMsg;
        std::string wirePhone;
    };
    const Case cases[] = {
        {"everything given", 0, "Я", "Друг", "+7123", "Привет", u"Я", u"Друг", u"Привет", "+7123"},
        {"optional texts absent", CONTACT_FLAG_PHONE, nullptr, nullptr, nullptr, nullptr, u" ",
         u" ", u" ", " "},
        {"group at position 3", CONTACT_FLAG_GROUP | (3u << 24), "", "Семья", nullptr, "", u" ",
         u"Семья", u" ", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        const int seq = queue_add_contact(&t.con, c.flags, c.ownNick, 103, "f@example.org",
                                          c.contactName, c.phone, c.msg, 0);
        // The returned number is the one just used, and it grows from row to row because reset()
        // does not touch the counter.
        EXPECT_EQ(seq, t.con.seqnum);
        // The nickname and message are not fields of their own. They are packed behind a count of
        // 2, encoded as base64, and sent as one narrow string after the phone.
        const std::string blob =
            wire::base64(Body().u32(2).utf16(c.wireNick).utf16(c.wireMsg).bytes);
        EXPECT_EQ(only(ZOLM_CS_ADD_CONTACT).body, Body()
                                                      .u32(c.flags)
                                                      .u32(103)
                                                      .str("f@example.org")
                                                      .utf16(c.wireName)
                                                      .str(c.wirePhone)
                                                      .str(blob)
                                                      .u32(0)
                                                      .bytes);
    }
}

// The first call returns 1 as its sequence number, and CONTACT_FLAG_REMOVED appears on the wire as
// the value 1. The second call shows both placeholders side by side: two bytes for the missing
// name, one for the missing phone.
TEST_F(RequestTest, ModifyContact) {
    EXPECT_EQ(
        queue_modify_contact(&t.con, 25, CONTACT_FLAG_REMOVED, 2, "g@example.org", "Гоша", "+7999"),
        1);
    EXPECT_EQ(only(ZOLM_CS_MODIFY_CONTACT).body,
              Body().u32(25).u32(1).u32(2).str("g@example.org").utf16(u"Гоша").str("+7999").bytes);
    reset();
    queue_modify_contact(&t.con, 25, 0, 2, "g@example.org", nullptr, nullptr);
    EXPECT_EQ(only(ZOLM_CS_MODIFY_CONTACT).body,
              Body().u32(25).u32(0).u32(2).str("g@example.org").lps(SPACE16).str(" ").bytes);
}

TEST_F(RequestTest, AuthorizeDeleteOfflineAndWebSession) {
    EXPECT_EQ(queue_authorize(&t.con, "h@example.org"), DOV_OK);
    EXPECT_EQ(only(ZOLM_CS_AUTHORIZE).body, Body().str("h@example.org").bytes);
    reset();
    // The id is eight raw bytes, sent without a length prefix. The embedded zeros would cut it
    // short if it were copied as a string, and 0xFF would expose a sign-extension mistake.
    const char uidl[8] = {1, 0, 2, 0, 3, 0, 4, static_cast<char>(0xFF)};
    EXPECT_EQ(queue_delete_offline_message(&t.con, uidl), DOV_OK);
    EXPECT_EQ(only(ZOLM_CS_DELETE_OFFLINE_MESSAGE).body, Bytes(uidl, uidl + 8));
    reset();
    // Expects 3 because the two requests before it took numbers 1 and 2, although they returned
    // DOV_OK. The request consists of a header alone.
    EXPECT_EQ(queue_webs_session(&t.con), 3);
    EXPECT_TRUE(only(ZOLM_CS_GET_WEBS_SESSION).body.empty());
}

// The description slot holds a string of length zero, not the space used for a missing title. The
// writer takes no description argument, so callers cannot fill it. The first status has its top
// bit set to show that all 32 bits survive.
TEST_F(RequestTest, ChangeStatusNeverSendsTheDescription) {
    EXPECT_EQ(queue_change_status(&t.con, 0x80000001, "status_1", "Тут", 0x17), 1);
    EXPECT_EQ(only(ZOLM_CS_CHANGE_STATUS).body,
              Body().u32(0x80000001).str("status_1").utf16(u"Тут").str("").u32(0x17).bytes);
    reset();
    queue_change_status(&t.con, 2, "status_2", nullptr, 0);
    EXPECT_EQ(only(ZOLM_CS_CHANGE_STATUS).body,
              Body().u32(2).str("status_2").lps(SPACE16).str("").u32(0).bytes);
}

TEST_F(RequestTest, SearchParametersInWireOrder) {
    // Value-initialising the record makes every pointer null, and a null field is left out of the
    // request. The three name fields travel as UTF-16 and the others as narrow text.
    TDovSearch all{};
    all.user = "u";
    all.domain = "d";
    all.nickname = "Ник";
    all.firstname = "Имя";
    all.lastname = "Фам";
    all.sex = "1";
    all.birthday = "b";
    all.date1 = "d1";
    all.date2 = "d2";
    all.online = "1";
    all.status = "st";
    all.city_id = "c";
    all.zodiac = "z";
    all.birthday_day = "14";
    all.birthday_month = "13";
    all.country_id = "cn";
    TDovSearch nickAndOnline{};
    nickAndOnline.nickname = "Ник";
    nickAndOnline.online = "1";
    const TDovSearch none{};
    struct Case {
        const char* name;
        const TDovSearch* params;
        Bytes body;
    };
    // Each criterion is a numeric key followed by its value. The order is not ascending: key 14
    // precedes 13, and key 9 comes last even when few fields are set. With no criteria, or no
    // record, a packet with an empty body is still sent.
    const Case cases[] = {
        {"every field", &all,
         Body()
             .u32(0)
             .str("u")
             .u32(1)
             .str("d")
             .u32(2)
             .utf16(u"Ник")
             .u32(3)
             .utf16(u"Имя")
             .u32(4)
             .utf16(u"Фам")
             .u32(5)
             .str("1")
             .u32(6)
             .str("b")
             .u32(7)
             .str("d1")
             .u32(8)
             .str("d2")
             .u32(10)
             .str("st")
             .u32(11)
             .str("c")
             .u32(12)
             .str("z")
             .u32(14)
             .str("14")
             .u32(13)
             .str("13")
             .u32(15)
             .str("cn")
             .u32(9)
             .str("1")
             .bytes},
        {"nickname and online", &nickAndOnline, Body().u32(2).utf16(u"Ник").u32(9).str("1").bytes},
        {"nothing set", &none, Bytes()},
        {"no criteria record", nullptr, Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        EXPECT_GT(queue_search(&t.con, c.params), 0);
        EXPECT_EQ(only(ZOLM_CS_WP_REQUEST).body, c.body);
    }
}

// There is no reset here, so the three packets stay back to back in the buffer and are parsed in
// one go. queue_authorize does not return its number, so the middle one can only be checked in its
// packet header.
TEST_F(RequestTest, ConsecutiveRequestsCarryConsecutiveSequenceNumbers) {
    const int first = queue_webs_session(&t.con);
    queue_authorize(&t.con, "x");
    const int third = queue_change_status(&t.con, 1, "status_1", "t", 0);
    EXPECT_EQ(third, first + 2);
    const auto queued = t.queued();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[1].seq, static_cast<uint32_t>(first + 1));
}

// The public calls test the connection before anything else.
TEST(RequestChecks, InvalidAndUnconnectedConnectionsSendNothing) {
    // This record was not obtained from dovInit, so the public calls reject it as invalid, just
    // like a null pointer.
    wire::TestConnection outside;
    char addr[] = "a@example.org";
    char* list[] = {addr};
    TDovSearch search{};
    const char uidl[8] = {};
    // This one comes from dovInit but is never connected, which separates "not connected" from
    // "invalid".
    TDovConnection* unconnected = dovInit("127.0.0.1", 9, PROXY_TYPE_NONE, nullptr);
    ASSERT_NE(unconnected, nullptr);
    for (TDovConnection* pcon :
         {static_cast<TDovConnection*>(nullptr), &outside.con, unconnected}) {
        const int expected = pcon == unconnected ? DOV_NOT_CONNECTED : DOV_INVALID_CONNECTION;
        EXPECT_EQ(dovSendMessage(pcon, 1, list, 0, "x", nullptr), expected);
        // An address count of 0 would give DOV_NO_ADDRESS in queue_message. Getting the connection
        // error instead proves that the connection is tested first.
        EXPECT_EQ(dovSendMessage(pcon, 0, list, 0, "x", nullptr), expected);
        EXPECT_EQ(dovAddContact(pcon, 0, "n", 0, "c", "n", nullptr, "m", 0), expected);
        EXPECT_EQ(dovModifyContact(pcon, 20, 0, 0, "c", "n", nullptr), expected);
        EXPECT_EQ(dovDeleteOfflineMessage(pcon, uidl), expected);
        EXPECT_EQ(dovAuthorize(pcon, "c"), expected);
        EXPECT_EQ(dovChangeStatus(pcon, 1, "status_1", "t", "d", 0), expected);
        EXPECT_EQ(dovGetWEBSSession(pcon), expected);
        EXPECT_EQ(dovSendSMS(pcon, 0, "+7", "m"), expected);
        EXPECT_EQ(dovSearchRequest(pcon, &search), expected);
    }
    // Neither record may show queued bytes. The checks on the unconnected one have to precede
    // dovFree, which ends its use.
    EXPECT_EQ(outside.con.opos, 0);
    EXPECT_EQ(unconnected->opos, 0);
    EXPECT_EQ(unconnected->seqnum, 0);
    EXPECT_EQ(dovFree(unconnected), DOV_OK);
    EXPECT_EQ(dovShutdown(), DOV_OK);
}

}  // namespace
