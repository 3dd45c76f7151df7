// Decoding of the session, presence, account, contact-record and mail packets.
#include <algorithm>
#include <ctime>

#include "decode_fixture.h"

namespace {

using wire::Body;

// Feeds one server packet at a time to the decoder and checks the fields it fills in, with a
// shortened or contradictory body beside many good ones. Fields are read in wire order, and some
// exist only for certain status values, so a body may be valid for one status and too short for
// another. Most packets change just the decoded record; the connection parameters also move the
// ping times kept in the connection. The last test therefore sets those times before it decodes.
TEST_F(DecodeTest, LoginRejectCarriesTheReason) {
    ASSERT_EQ(decode(ZOLM_CS_LOGIN_REJ, Body().str("Invalid password")), 0);
    EXPECT_EQ(text(pkt.u.login_rej.reason), "Invalid password");
    // The number 9 is taken as the length of the reason, and no text follows.
    EXPECT_NE(decode(ZOLM_CS_LOGIN_REJ, Body().u32(9)), 0);
}

TEST_F(DecodeTest, HelloAckGivesThePingPeriodWithoutSchedulingPings) {
    ASSERT_EQ(decode(ZOLM_CS_HELLO_ACK, Body().u32(45)), 0);
    EXPECT_EQ(pkt.u.connection_params.ping_period, 45u);
    // The period is reported, but next_ping stays 0: this packet does not start the schedule.
    EXPECT_EQ(t.con.next_ping, 0);
}

TEST_F(DecodeTest, UserStatusConvertsTitleAndDescription) {
    Body body;
    // The order is the wire order: status, status name, title, description, user, supported
    // features, user agent. Title and description alone are UTF-16 and must come out as UTF-8.
    body.u32(0x80000001)
        .str("status_chat")
        .utf16(u"Готов")
        .utf16(u"поболтать")
        .str("friend@example.org")
        .u32(0x17)
        .str("client 1.0");
    ASSERT_EQ(decode(ZOLM_CS_USER_STATUS, body), 0);
    const auto& s = pkt.u.user_status;
    // The top bit is set to show that the status is kept as an unsigned 32-bit value.
    EXPECT_EQ(s.status, 0x80000001u);
    EXPECT_EQ(text(s.spec_status_uri), "status_chat");
    EXPECT_EQ(text(s.status_title), "Готов");
    EXPECT_EQ(text(s.status_desc), "поболтать");
    EXPECT_EQ(text(s.user), "friend@example.org");
    EXPECT_EQ(s.com_support, 0x17u);
    EXPECT_EQ(text(s.user_agent), "client 1.0");
    // Cut before the user agent: the whole packet fails.
    body.bytes.resize(body.bytes.size() - 3);
    // The user agent still claims ten bytes but has seven left. The fields before it are complete,
    // yet the result is a failure.
    EXPECT_NE(decode(ZOLM_CS_USER_STATUS, body), 0);
}

TEST_F(DecodeTest, ChangeStatusFromTheServer) {
    ASSERT_EQ(decode(ZOLM_CS_CHANGE_STATUS,
                     Body().u32(2).str("status_2").utf16(u"Away").utf16(u"").u32(3)),
              0);
    const auto& s = pkt.u.change_status;
    EXPECT_EQ(s.new_status, 2u);
    EXPECT_EQ(text(s.spec_status_uri), "status_2");
    EXPECT_EQ(text(s.status_title), "Away");
    EXPECT_EQ(text(s.status_desc), "");
    EXPECT_EQ(s.com_support, 3u);
}

TEST_F(DecodeTest, MessageStatusTakesItsIdFromTheHeaderSeq) {
    // The third argument is the header's sequence number. The body holds the status alone, so 17
    // can have come from nowhere else.
    ASSERT_EQ(decode(ZOLM_CS_MESSAGE_STATUS, Body().u32(0), 17), 0);
    EXPECT_EQ(pkt.u.message_status.msg_id, 17u);
    EXPECT_EQ(pkt.u.message_status.status, 0u);
}

TEST_F(DecodeTest, SingleWordPacketsReadTheirValueAndFailWhenItIsMissing) {
    // These packets share one layout but store the number in different members, so each case
    // brings a function that reads its own.
    struct Case {
        uint32_t msg;
        uint32_t (*value)(const TDovPacket&);
    };
    const Case cases[] = {
        {ZOLM_CS_LOGOUT, [](const TDovPacket& p) { return p.u.logout.reason; }},
        {ZOLM_CS_MAILBOX_STATUS, [](const TDovPacket& p) { return p.u.mailbox_status.unread; }},
        {ZOLM_CS_SMS_ACK, [](const TDovPacket& p) { return p.u.sms_ack.status; }},
        {ZOLM_CS_MODIFY_CONTACT_ACK, [](const TDovPacket& p) { return p.u.contact_status.status; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        ASSERT_EQ(decode(c.msg, Body().u32(7)), 0);
        EXPECT_EQ(c.value(pkt), 7u);
        // Three bytes are one short of a number.
        EXPECT_NE(decode(c.msg, Body().raw(wire::Bytes{1, 2, 3})), 0);
    }
}

TEST_F(DecodeTest, AddContactAckHasAnIdOnlyOnSuccess) {
    ASSERT_EQ(decode(ZOLM_CS_ADD_CONTACT_ACK, Body().u32(0).u32(42)), 0);
    EXPECT_EQ(pkt.u.contact_status.contact_id, 42u);
    // A status other than 0 comes without an id, and 0xFFFFFFFF marks that there is none; 0 would
    // look like an id.
    ASSERT_EQ(decode(ZOLM_CS_ADD_CONTACT_ACK, Body().u32(3)), 0);
    EXPECT_EQ(pkt.u.contact_status.status, 3u);
    EXPECT_EQ(pkt.u.contact_status.contact_id, 0xFFFFFFFFu);
    // With status 0 the id is required, so its absence is an error.
    EXPECT_NE(decode(ZOLM_CS_ADD_CONTACT_ACK, Body().u32(0)), 0);
    // The answer to a change uses the same member but has no id of its own: the 42 is ignored and
    // contact_id stays 0.
    ASSERT_EQ(decode(ZOLM_CS_MODIFY_CONTACT_ACK, Body().u32(0).u32(42)), 0);
    EXPECT_EQ(pkt.u.contact_status.contact_id, 0u);
}

TEST_F(DecodeTest, ModifyContactFromTheServer) {
    // The wire order is id, flags, group, address, name, phone, and the name is the one UTF-16
    // string among them.
    ASSERT_EQ(decode(ZOLM_CS_MODIFY_CONTACT, Body()
                                                 .u32(21)
                                                 .u32(CONTACT_FLAG_VIS1)
                                                 .u32(3)
                                                 .str("a@example.org")
                                                 .utf16(u"Аня")
                                                 .str("+70001112233")),
              0);
    const auto& m = pkt.u.modify_contact;
    EXPECT_EQ(m.id, 21u);
    EXPECT_EQ(m.flags, CONTACT_FLAG_VIS1);
    EXPECT_EQ(m.group_id, 3u);
    EXPECT_EQ(text(m.contact), "a@example.org");
    EXPECT_EQ(text(m.name), "Аня");
    EXPECT_EQ(text(m.phone), "+70001112233");
}

TEST_F(DecodeTest, AuthorizeAck) {
    ASSERT_EQ(decode(ZOLM_CS_AUTHORIZE_ACK, Body().str("b@example.org")), 0);
    EXPECT_EQ(text(pkt.u.authorized.user), "b@example.org");
}

TEST_F(DecodeTest, UserInfoPairsNamesWithUtf16Values) {
    Body five;
    // Five strings make two pairs and a name without a value. The leftover name is dropped and is
    // not an error.
    five.str("ACCOUNT.NICKNAME").utf16(u"Ёжик").str("messages.total").utf16(u"12").str("odd");
    ASSERT_EQ(decode(ZOLM_CS_USER_INFO, five), 0);
    const auto& info = pkt.u.user_info;
    ASSERT_EQ(info.param_num, 2);
    EXPECT_EQ(text(info.param[0]), "ACCOUNT.NICKNAME");
    EXPECT_EQ(text(info.value[0]), "Ёжик");
    EXPECT_EQ(text(info.param[1]), "messages.total");
    EXPECT_EQ(text(info.value[1]), "12");

    // A single name makes no pair, so both arrays stay null and the count must be checked before
    // they are used.
    ASSERT_EQ(decode(ZOLM_CS_USER_INFO, Body().str("alone")), 0);
    EXPECT_EQ(pkt.u.user_info.param_num, 0);
    EXPECT_EQ(pkt.u.user_info.param, nullptr);
    EXPECT_EQ(pkt.u.user_info.value, nullptr);

    EXPECT_EQ(decode(ZOLM_CS_USER_INFO, Body()), 0);
    // A value that has begun but is cut short is an error, unlike one that is missing altogether.
    // The first body claims 100 bytes and has five; the second has half a length field.
    EXPECT_NE(decode(ZOLM_CS_USER_INFO, Body().str("name").u32(100).raw("short")), 0);
    EXPECT_NE(decode(ZOLM_CS_USER_INFO, Body().str("name").raw(wire::Bytes{1, 0})), 0);
}

TEST_F(DecodeTest, WebSessionTicketOnlyWithStatusOne) {
    ASSERT_EQ(decode(ZOLM_CS_GET_WEBS_SESSION_ACK, Body().u32(0)), 0);
    EXPECT_EQ(pkt.u.webs_session.status, 0u);
    EXPECT_EQ(pkt.u.webs_session.session, nullptr);
    ASSERT_EQ(decode(ZOLM_CS_GET_WEBS_SESSION_ACK, Body().u32(1).str("ticket-123")), 0);
    EXPECT_EQ(text(pkt.u.webs_session.session), "ticket-123");
    // Status 1 promises a ticket, so a body that ends after the status fails, while the same body
    // with status 0 is complete.
    EXPECT_NE(decode(ZOLM_CS_GET_WEBS_SESSION_ACK, Body().u32(1)), 0);
}

TEST_F(DecodeTest, NewMailNeedsTheEightByteId) {
    const wire::Bytes id = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(decode(ZOLM_CS_NEW_MAIL, Body().u32(4).str("news@example.org").str("Hi").raw(id)), 0);
    const auto& mail = pkt.u.mailbox_status_2;
    EXPECT_EQ(mail.unread, 4u);
    EXPECT_EQ(text(mail.from), "news@example.org");
    EXPECT_EQ(text(mail.subject), "Hi");
    // The id is eight raw bytes without a length or a terminator, so it is compared as bytes and
    // not as text.
    EXPECT_EQ(wire::Bytes(mail.id, mail.id + 8), id);
    EXPECT_NE(decode(ZOLM_CS_NEW_MAIL, Body().u32(4).str("news@example.org").str("Hi")), 0);
    // Seven bytes instead of eight must fail, so that no partly filled id is reported.
    EXPECT_NE(decode(ZOLM_CS_NEW_MAIL, Body().u32(4).str("x").str("y").raw("1234567")), 0);
}

TEST_F(DecodeTest, UnknownCodesAndEmptyAcksDecodeNothing) {
    for (uint32_t msg : {0x1004u, 0x1006u, 0x1047u, 0x7777u}) {
        SCOPED_TRACE(msg);
        // These codes succeed even though the body has content: what is not decoded is not an
        // error.
        ASSERT_EQ(decode(msg, Body().u32(0xFFFFFFFF).str("ignored")), 0);
        // Every byte stays as the fixture's memset left it (padding included).
        const auto* bytes = reinterpret_cast<const unsigned char*>(&pkt.u);
        EXPECT_TRUE(
            std::all_of(bytes, bytes + sizeof pkt.u, [](unsigned char b) { return b == 0; }));
    }
}

TEST_F(DecodeTest, ConnectionParamsMoveARunningPingSchedule) {
    const time_t now = time(nullptr);
    struct Case {
        uint32_t period;
        time_t oldTimeout, oldNextPing;
        time_t timeout, nextPing;
    };
    // The new ping time is the old one minus the old period plus the new: now + 10 - 30 + 60 gives
    // now + 40, and now + 25 - 30 + 10 gives now + 5. The wait thus still counts from the last
    // ping and does not start over when the period changes.
    const Case cases[] = {
        {60, 30, now + 10, 60, now + 40},
        {10, 30, now + 25, 10, now + 5},
        // No schedule yet (before the login answer): none is started.
        {60, 30, 0, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        // Both values are set for each case, since decoding the case before has changed them.
        t.con.ping_timeout = c.oldTimeout;
        t.con.next_ping = c.oldNextPing;
        ASSERT_EQ(decode(ZOLM_CS_CONNECTION_PARAMS, Body().u32(c.period)), 0);
        EXPECT_EQ(pkt.u.connection_params.ping_period, c.period);
        EXPECT_EQ(t.con.ping_timeout, c.timeout);
        EXPECT_EQ(t.con.next_ping, c.nextPing);
    }
    // Without the period the packet fails.
    EXPECT_NE(decode(ZOLM_CS_CONNECTION_PARAMS, Body()), 0);
}

}  // namespace
