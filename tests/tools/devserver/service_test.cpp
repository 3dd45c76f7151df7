// The service's behaviour, driven frame by frame without sockets.
#include "service.h"

#include <gtest/gtest.h>

#include <random>

#include "text_codec.h"
#include "wire.h"

namespace {

using namespace devserver;
using namespace devserver::wire;

// A packet as the client would see it, with the header reduced to the two fields the tests
// compare.
struct Sent {
    uint32_t msg;
    uint32_t seq;
    std::string body;
};

// Stands in for the socket layer: it cuts whatever the service sends back into frames and keeps
// them per session, so tests can compare message codes and bodies instead of raw bytes.
class FakeOutbox : public Outbox {
  public:
    void send(int session, Bytes bytes) override {
        std::string raw(bytes.begin(), bytes.end());
        Frame f;
        // One send may carry several packets, so frames are taken until no complete one is left.
        // Leftover bytes go away with raw and are not joined to the next send.
        while (take_frame(raw, 1 << 24, f) == FrameResult::Ready)
            sent[session].push_back({f.msg, f.seq, f.body});
    }
    // An entry means the session was closed, and its value tells whether pending output was to be
    // flushed first. Tests for "still open" must therefore look at count(), not at the value.
    void close(int session, bool flush) override { closed[session] = flush; }
    // Ignored, so a stall cannot hold back packets in these tests.
    void stall(int, Clock::duration) override {}

    std::vector<uint32_t> codes(int session) const {
        std::vector<uint32_t> out;
        // A session that has received nothing has no entry and gives an empty list; at() alone
        // would throw.
        if (sent.count(session))
            for (const Sent& s : sent.at(session)) out.push_back(s.msg);
        return out;
    }
    std::map<int, std::vector<Sent>> sent;
    std::map<int, bool> closed;
};

// The accounts a and b list each other as contacts, so each sees the other's status changes. Only
// a starts with a stored message. The ping times add up to 15 seconds of allowed silence, and the
// echo reply is due after 100 ms.
constexpr const char* kWorld = R"({
  "ping_period": 10, "ping_margin": 5, "reply_delay_ms": 100,
  "accounts": [
    {"login": "a@x.test", "password": "pa", "nickname": "Ann",
     "groups": [{"name": "G"}],
     "contacts": [{"email": "b@x.test", "group": 0}, {"email": "echo@x.test", "group": 0}],
     "offline": [{"from": "b@x.test", "text": "stored"}]},
    {"login": "b@x.test", "password": "pb", "nickname": "Bob",
     "groups": [{"name": "G"}], "contacts": [{"email": "a@x.test", "group": 0}],
     "profile": {"FirstName": "Robert", "Location": "Here"}},
    {"login": "echo@x.test", "bot": "echo"}
  ]})";

// Builds a frame that is already decoded, so the service is tested without header parsing. The
// sequence number comes before the message code in Frame, the reverse of the parameter order here.
Frame frame(uint32_t msg, uint32_t seq, const ByteWriter& body = ByteWriter()) {
    return {0x00010012, seq, msg, std::string(body.bytes().begin(), body.bytes().end())};
}

// Fields carry no names on the wire, so their order and encoding are the format: the status
// description is UTF-16LE, the other strings are plain bytes.
ByteWriter login_body(const std::string& user, const std::string& password, uint32_t status = 1) {
    ByteWriter w;
    w.lps(user).lps(password).u32(status).lps("STATUS_ONLINE").lps(utf8_to_utf16le(" "));
    w.lps(std::string_view{}).u32(0x17).lps("test-agent").lps("ru").lps("test");
    return w;
}

// The order is flags, recipient, text, rich-text item. Only the text is UTF-16LE; the item is a
// single space when there is no rich text.
ByteWriter message_body(const std::string& to, const std::string& text, uint32_t flags = 0) {
    ByteWriter w;
    w.u32(flags).lps(to).lps(utf8_to_utf16le(text)).lps(" ");
    return w;
}

class DevserverService : public ::testing::Test {
  protected:
    DevserverService() : log_(LogLevel::Off), service_(parse_world(kWorld), log_, out_) {}

    // Connects `session` and signs it in; returns the packets it received.
    void sign_in(int session, const std::string& user, const std::string& password) {
        service_.connected(session, "peer", now_);
        // The hello has to come first, since a login without it is rejected. Neither answer is
        // checked here, so a wrong password shows up only in the test that follows.
        service_.received(session, frame(ZOLM_CS_HELLO, 1), now_);
        service_.received(session, frame(ZOLM_CS_LOGIN, 2, login_body(user, password)), now_);
    }
    // Throws if the session has no entry, which is also the case right after sent.clear(). The
    // reference is good only until the next packet for that session or the next clear.
    const Sent& last(int session) { return out_.sent.at(session).back(); }
    // Gives the first match, not the latest, so tests clear sent before a step whose answer they
    // want. The pointer goes stale when another packet arrives for the session.
    const Sent* find(int session, uint32_t msg) {
        for (const Sent& s : out_.sent[session])
            if (s.msg == msg) return &s;
        return nullptr;
    }
    // The offset is in bytes and is not checked: the body must hold at least four bytes from there
    // on.
    uint32_t u32_at(const std::string& body, size_t offset) {
        return load_u32(reinterpret_cast<const uint8_t*>(body.data()) + offset);
    }

    // The log and the outbox are declared ahead of the service that is given them, so they are
    // constructed before it and destroyed after it.
    TrafficLog log_;
    FakeOutbox out_;
    Service service_;
    // Read once per test. Time moves only when a test passes a later value, so timeouts and delays
    // are checked without waiting.
    Clock::time_point now_ = Clock::now();
};

TEST_F(DevserverService, SignInSendsTheSessionStart) {
    service_.connected(1, "peer", now_);
    service_.received(1, frame(ZOLM_CS_HELLO, 1), now_);
    ASSERT_EQ(out_.codes(1), std::vector<uint32_t>{ZOLM_CS_HELLO_ACK});
    // The hello answer tells the client the ping period from the world file, 10.
    EXPECT_EQ(u32_at(last(1).body, 0), 10u);

    service_.received(1, frame(ZOLM_CS_LOGIN, 2, login_body("a@x.test", "wrong")), now_);
    EXPECT_EQ(last(1).msg, ZOLM_CS_LOGIN_REJ);
    // The first four bytes are the length of the text.
    EXPECT_EQ(last(1).body.substr(4), "Invalid login");
    // A bot account cannot be signed in to. The earlier rejection left the session open, so the
    // same connection can go on trying.
    service_.received(1, frame(ZOLM_CS_LOGIN, 3, login_body("echo@x.test", "")), now_);
    EXPECT_EQ(last(1).msg, ZOLM_CS_LOGIN_REJ);

    out_.sent.clear();
    // The login is matched without regard to case, and the two rejected attempts do not count
    // against it.
    service_.received(1, frame(ZOLM_CS_LOGIN, 4, login_body("A@X.test", "pa")), now_);
    EXPECT_EQ(out_.codes(1),
              (std::vector<uint32_t>{ZOLM_CS_LOGIN_ACK, ZOLM_CS_USER_INFO, ZOLM_CS_CONTACT_LIST,
                                     ZOLM_CS_MAILBOX_STATUS, ZOLM_CS_OFFLINE_MESSAGE_ACK}));
    // The acknowledgement repeats the sequence number of the login that succeeded, 4.
    EXPECT_EQ(out_.sent[1][0].seq, 4u);
    EXPECT_NE(out_.sent[1][4].body.find("From: b@x.test"), std::string::npos);
}

// The early message gets no answer at all. The login has the right password but is still refused
// because no hello came before it, which leaves one packet in total.
TEST_F(DevserverService, PacketsBeforeSignInAreIgnored) {
    service_.connected(1, "peer", now_);
    service_.received(1, frame(ZOLM_CS_MESSAGE, 1, message_body("b@x.test", "hi")), now_);
    service_.received(1, frame(ZOLM_CS_LOGIN, 2, login_body("a@x.test", "pa")), now_);
    EXPECT_EQ(out_.codes(1), std::vector<uint32_t>{ZOLM_CS_LOGIN_REJ});  // no hello yet
}

TEST_F(DevserverService, RelayReportsDeliveryOnTheReceipt) {
    sign_in(1, "a@x.test", "pa");
    sign_in(2, "b@x.test", "pb");
    out_.sent.clear();
    service_.received(1, frame(ZOLM_CS_MESSAGE, 9, message_body("b@x.test", "hello")), now_);
    // Passing the message on does not yet count as delivery: the sender hears nothing until the
    // recipient's client confirms it.
    EXPECT_TRUE(out_.codes(1).empty());
    const Sent* in = find(2, ZOLM_CS_MESSAGE_ACK);
    ASSERT_NE(in, nullptr);
    ByteReader r(reinterpret_cast<const uint8_t*>(in->body.data()), in->body.size());
    // The id is chosen by the service, and the receipt below has to quote it.
    uint32_t msg_id = r.u32();
    r.u32();
    EXPECT_EQ(r.lps(), "a@x.test");
    EXPECT_EQ(utf16le_to_utf8(r.lps()), "hello");

    // The receipt names the original sender and the id. From these the service finds the sender's
    // own sequence number, so the report carries 9 and not the receipt's 5.
    service_.received(2, frame(ZOLM_CS_MESSAGE_RECV, 5, ByteWriter().lps("a@x.test").u32(msg_id)),
                      now_);
    ASSERT_EQ(out_.codes(1), std::vector<uint32_t>{ZOLM_CS_MESSAGE_STATUS});
    EXPECT_EQ(last(1).seq, 9u);
    EXPECT_EQ(u32_at(last(1).body, 0), MESSAGE_DELIVERED);

    // An unknown address needs no receipt: the rejection comes back at once.
    service_.received(1, frame(ZOLM_CS_MESSAGE, 10, message_body("nobody@x.test", "?")), now_);
    EXPECT_EQ(u32_at(last(1).body, 0), MESSAGE_REJECTED_NOUSER);
}

TEST_F(DevserverService, MulticastReachesEveryRecipient) {
    sign_in(1, "a@x.test", "pa");
    sign_in(2, "b@x.test", "pb");
    out_.sent.clear();
    ByteWriter list;
    // The recipients are length-prefixed strings one after another, and the whole run is then
    // written as one length-prefixed field in the place of the single address.
    list.lps("b@x.test").lps("nobody@x.test").lps("echo@x.test");
    ByteWriter body;
    body.u32(ZOLM_MSG_MULTICAST).lps(list.bytes()).lps(utf8_to_utf16le("to all")).lps(" ");
    service_.received(1, frame(ZOLM_CS_MESSAGE, 12, body), now_);
    const Sent* in = find(2, ZOLM_CS_MESSAGE_ACK);
    ASSERT_NE(in, nullptr);
    // The flags follow the four-byte message id, hence offset 4. The recipient can still see that
    // the message went to several people.
    EXPECT_NE(u32_at(in->body, 4) & ZOLM_MSG_MULTICAST, 0u);
    // The unknown address is refused at once, the echo account reports delivery.
    std::vector<uint32_t> reports;
    // The echo account also sends messages to this session, so only status reports for sequence 12
    // are kept. There are two for three recipients because b has not sent a receipt.
    for (const Sent& s : out_.sent[1])
        if (s.msg == ZOLM_CS_MESSAGE_STATUS && s.seq == 12) reports.push_back(u32_at(s.body, 0));
    EXPECT_EQ(reports, (std::vector<uint32_t>{MESSAGE_REJECTED_NOUSER, MESSAGE_DELIVERED}));
}

TEST_F(DevserverService, OfflineMessageIsStoredDeliveredAndDeleted) {
    sign_in(1, "a@x.test", "pa");
    service_.received(1, frame(ZOLM_CS_MESSAGE, 7, message_body("b@x.test", "later")), now_);
    EXPECT_EQ(last(1).msg, ZOLM_CS_MESSAGE_STATUS);
    // The answer holds the number of stored messages. The world file gives b none, so this one is
    // the message just sent.
    EXPECT_EQ(service_.control("offline b@x.test", now_), "ok 1");
    service_.received(1, frame(ZOLM_CS_MESSAGE, 8, message_body("b@x.test", " ", ZOLM_MSG_TYPING)),
                      now_);
    EXPECT_EQ(service_.control("offline b@x.test", now_), "ok 1");  // typing is not stored

    sign_in(2, "b@x.test", "pb");
    const Sent* stored = find(2, ZOLM_CS_OFFLINE_MESSAGE_ACK);
    ASSERT_NE(stored, nullptr);
    // The stored form carries the text as base64 of its UTF-16LE bytes, so a search for the plain
    // word would not find it.
    EXPECT_NE(stored->body.find(base64_encode(utf8_to_utf16le("later"))), std::string::npos);
    ByteWriter uidl;
    // The body begins with the eight-byte id, which the delete request sends back as it is, with
    // no length in front.
    uidl.raw(stored->body.substr(0, 8));
    service_.received(2, frame(ZOLM_CS_DELETE_OFFLINE_MESSAGE, 3, uidl), now_);
    EXPECT_EQ(service_.control("offline b@x.test", now_), "ok 0");
}

TEST_F(DevserverService, SecondSignInLogsTheFirstOut) {
    sign_in(1, "a@x.test", "pa");
    sign_in(2, "a@x.test", "pa");
    // The logout is the last packet the first session gets, and its reason tells the client not to
    // sign in again by itself.
    EXPECT_EQ(last(1).msg, ZOLM_CS_LOGOUT);
    EXPECT_EQ(u32_at(last(1).body, 0), LOGOUT_NO_RELOGIN);
    EXPECT_TRUE(out_.closed.at(1));  // after flushing the logout
    // The account is listed once, for the second session: closing the first one must not sign the
    // new one out.
    EXPECT_EQ(service_.control("who", now_), "ok a@x.test");
}

// The limit is 10 + 5 = 15 seconds since the last packet. At 14 both sessions stay; at 16 the
// silent a is dropped, while b, whose ping came at 12, has until 27.
TEST_F(DevserverService, SilentClientIsDroppedAfterPingPeriodAndMargin) {
    sign_in(1, "a@x.test", "pa");
    sign_in(2, "b@x.test", "pb");
    service_.received(2, frame(ZOLM_CS_PING, 3), now_ + std::chrono::seconds(12));
    service_.tick(now_ + std::chrono::seconds(14));
    EXPECT_TRUE(out_.closed.empty());
    service_.tick(now_ + std::chrono::seconds(16));
    EXPECT_EQ(out_.closed.count(1), 1u);
    EXPECT_EQ(out_.closed.count(2), 0u);
    // b watches a, and sees it go offline.
    EXPECT_EQ(last(2).msg, ZOLM_CS_USER_STATUS);
    EXPECT_EQ(u32_at(last(2).body, 0), 0u);
}

TEST_F(DevserverService, WatchersSeeStatusChangesButNotInvisibility) {
    sign_in(1, "a@x.test", "pa");
    sign_in(2, "b@x.test", "pb");
    // Changes b's status and returns the one its watcher a is told, which need not be the same.
    auto change = [&](uint32_t status) {
        ByteWriter w;
        w.u32(status).lps("").lps(utf8_to_utf16le(" ")).lps(std::string_view{}).u32(0x17);
        service_.received(2, frame(ZOLM_CS_CHANGE_STATUS, 4, w), now_);
        EXPECT_EQ(last(1).msg, ZOLM_CS_USER_STATUS);
        return u32_at(last(1).body, 0);
    };
    EXPECT_EQ(change(ZOLM_STATUS_AWAY), ZOLM_STATUS_AWAY);
    // An invisible user is reported as 0, the same value watchers get when someone goes offline.
    EXPECT_EQ(change(ZOLM_STATUS_FLAG_INVISIBLE | ZOLM_STATUS_ONLINE), 0u);
    EXPECT_EQ(change(ZOLM_STATUS_ONLINE), ZOLM_STATUS_ONLINE);
}

TEST_F(DevserverService, ContactAndGroupEditsAreAnsweredAndApplied) {
    sign_in(1, "a@x.test", "pa");
    auto add = [&](uint32_t flags, uint32_t group, const std::string& email,
                   const std::string& name) {
        ByteWriter w;
        w.u32(flags).u32(group).lps(email).lps(utf8_to_utf16le(name)).lps(" ").lps(" ").u32(0);
        service_.received(1, frame(ZOLM_CS_ADD_CONTACT, 30, w), now_);
        const Sent* ack = find(1, ZOLM_CS_ADD_CONTACT_ACK);
        EXPECT_NE(ack, nullptr);
        // A refused add has a four-byte body with no id, so ~0u stands for "none". The pair is
        // copied out before the clear below, which frees the packet ack points to.
        std::pair<uint32_t, uint32_t> result{u32_at(ack->body, 0),
                                             ack->body.size() >= 8 ? u32_at(ack->body, 4) : ~0u};
        // Without this the next call would find the old acknowledgement, because find returns the
        // first match.
        out_.sent.clear();
        return result;
    };
    auto modify = [&](uint32_t id, uint32_t flags, uint32_t group, const std::string& name) {
        ByteWriter w;
        w.u32(id).u32(flags).u32(group).lps("b@x.test").lps(utf8_to_utf16le(name)).lps(" ");
        service_.received(1, frame(ZOLM_CS_MODIFY_CONTACT, 31, w), now_);
        EXPECT_EQ(last(1).msg, ZOLM_CS_MODIFY_CONTACT_ACK);
        uint32_t status = u32_at(last(1).body, 0);
        out_.sent.clear();
        return status;
    };
    using P = std::pair<uint32_t, uint32_t>;
    // The group "G" from the world file is number 0, so the new one is 1, the same number the
    // request carries in its top byte.
    EXPECT_EQ(add(CONTACT_FLAG_GROUP | 1u << 24, 0, "", "New"), (P{0, 1}));
    // Contacts are numbered apart from groups: b has id 20, and after the two contacts from the
    // world file the next id is 22.
    EXPECT_EQ(add(0, 1, "c@y.test", "Carl"), (P{0, 22}));
    // The same address in other letter case counts as a duplicate.
    EXPECT_EQ(add(0, 1, "C@Y.test", "Carl"), (P{CONTACT_OPER_USER_EXISTS, ~0u}));
    EXPECT_EQ(add(0, 7, "d@y.test", "no group"), (P{CONTACT_OPER_ERROR, ~0u}));
    EXPECT_EQ(modify(20, 0, 1, "Bobby"), 0u);                                    // rename and move
    // The group still holds b, moved there by the line above, and c, so its removal is refused.
    EXPECT_EQ(modify(1, CONTACT_FLAG_GROUP | CONTACT_FLAG_REMOVED, 0, ""), 1u);  // not empty
    EXPECT_EQ(modify(99, 0, 0, "x"), 1u);
    EXPECT_EQ(modify(22, CONTACT_FLAG_REMOVED, 1, ""), 0u);
    std::string list = service_.control("contacts a@x.test", now_);
    EXPECT_NE(list.find(R"("email":"b@x.test","flags":0,"group":1,"nick":"Bobby")"),
              std::string::npos)
        << list;
    // The removed contact is not erased: it stays in the list with flags 1.
    EXPECT_NE(list.find(R"("email":"c@y.test","flags":1)"), std::string::npos) << list;
}

TEST_F(DevserverService, EchoBotAnswersAfterItsDelay) {
    sign_in(1, "a@x.test", "pa");
    out_.sent.clear();
    service_.received(1, frame(ZOLM_CS_MESSAGE, 11, message_body("echo@x.test", "ping?")), now_);
    // Two packets come at once, the delivery report first. The echoed text is not among them; it
    // waits for a tick past the 100 ms delay and arrives as the third.
    EXPECT_EQ(out_.codes(1), (std::vector<uint32_t>{ZOLM_CS_MESSAGE_STATUS, ZOLM_CS_MESSAGE_ACK}));
    service_.tick(now_ + std::chrono::milliseconds(200));
    ASSERT_EQ(out_.codes(1).size(), 3u);
    ByteReader r(reinterpret_cast<const uint8_t*>(last(1).body.data()), last(1).body.size());
    r.u32();
    // The reply is a real message, not a typing notice.
    EXPECT_EQ(r.u32() & ZOLM_MSG_TYPING, 0u);
    EXPECT_EQ(r.lps(), "echo@x.test");
    EXPECT_EQ(utf16le_to_utf8(r.lps()), "ping?");
}

TEST_F(DevserverService, SearchAnswersWithTheProfileTable) {
    sign_in(1, "a@x.test", "pa");
    ByteWriter w;
    // The text "rob" is found in b's first name "Robert", so a part of the value in another letter
    // case is enough.
    w.u32(3).lps(utf8_to_utf16le("rob"));
    service_.received(1, frame(ZOLM_CS_WP_REQUEST, 40, w), now_);
    EXPECT_EQ(last(1).msg, ZOLM_CS_ANKETA_INFO);
    EXPECT_EQ(last(1).seq, 40u);
    // The first word is 1 when there is a table and 0 when nothing matched, as for "nobody" below.
    EXPECT_EQ(u32_at(last(1).body, 0), 1u);
    EXPECT_NE(last(1).body.find(utf8_to_utf16le("Robert")), std::string::npos);

    ByteWriter none;
    none.u32(0).lps("nobody");
    service_.received(1, frame(ZOLM_CS_WP_REQUEST, 41, none), now_);
    EXPECT_EQ(u32_at(last(1).body, 0), 0u);
}

TEST_F(DevserverService, HostileBodiesNeverBreakTheService) {
    sign_in(1, "a@x.test", "pa");
    // A fixed seed repeats the same bytes on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    // 74 message codes with 50 bodies each give 3700 frames, all in one session, so later ones
    // also meet whatever state earlier ones left behind.
    for (uint32_t msg = 0x1000; msg <= 0x1049; ++msg)
        for (int round = 0; round < 50; ++round) {
            ByteWriter junk;
            size_t size = random() % 40;
            std::string bytes;
            for (size_t i = 0; i < size; ++i)
                bytes.push_back(char(random() % 4 ? random() % 4 : random()));
            junk.raw(bytes);
            service_.received(1, frame(msg, 100, junk), now_);
        }
    // Only the "ok" is compared, because the random packets may have changed who is signed in.
    EXPECT_EQ(service_.control("who", now_).rfind("ok", 0), 0u);
}

TEST(DevserverCrowd, GeneratedListAndStatusStorm) {
    TrafficLog log(LogLevel::Off);
    FakeOutbox out;
    Service service(parse_world(R"({"accounts": [{"login": "big@x.test", "password": "p",
        "groups": [{"name": "Own"}], "generate": {"groups": 10, "contacts": 1000}}]})"),
                    log, out);
    const Clock::time_point now = Clock::now();
    service.connected(1, "peer", now);
    service.received(1, frame(ZOLM_CS_HELLO, 1), now);
    service.received(1, frame(ZOLM_CS_LOGIN, 2, login_body("big@x.test", "p")), now);
    const Account& big = *service.world().find("big@x.test");
    // The account's own group comes first and the 10 generated ones follow, so "Group 9" has index
    // 10, and the same number is in the top byte of its flags.
    ASSERT_EQ(big.groups.size(), 11u);
    ASSERT_EQ(big.contacts.size(), 1000u);
    EXPECT_EQ(big.groups[10].name, "Group 9");
    EXPECT_EQ(big.groups[10].flags >> 24, 10u);
    EXPECT_EQ(big.contacts[999].email, "contact999@x.test");
    EXPECT_EQ(big.contacts[999].group, 10u);

    out.sent.clear();
    EXPECT_EQ(service.control("storm big@x.test 600 away", now), "ok 600");
    const std::vector<uint32_t> codes = out.codes(1);
    // Must stop the test on a wrong count, since index 599 is read below.
    ASSERT_EQ(codes.size(), 600u);
    EXPECT_TRUE(std::all_of(codes.begin(), codes.end(),
                            [](uint32_t code) { return code == ZOLM_CS_USER_STATUS; }));
    const std::string& body = out.sent[1][599].body;
    EXPECT_EQ(load_u32(reinterpret_cast<const uint8_t*>(body.data())), ZOLM_STATUS_AWAY);
    EXPECT_NE(body.find("contact599@x.test"), std::string::npos);
    // A count above the size of the list is cut to it: 5000 becomes 1000.
    EXPECT_EQ(service.control("storm big@x.test 5000 online", now), "ok 1000");
    EXPECT_EQ(service.control("storm big@x.test 5 sleepy", now).rfind("error", 0), 0u);
    EXPECT_EQ(service.control("storm nobody@x.test 5 online", now).rfind("error", 0), 0u);
}

// Answers are compared whole, so the wording is part of what is tested. An unknown account and a
// known one that is not signed in give different errors, and a stays signed in so that only the
// extra word can make the logout fail.
TEST_F(DevserverService, ControlRefusalsSayWhatIsWrong) {
    sign_in(1, "a@x.test", "pa");
    const std::pair<const char*, const char*> cases[] = {
        {"bogus a@x.test", "error unknown command bogus (try help)"},
        {"status nobody@x.test away", "error unknown account nobody@x.test"},
        {"drop nobody@x.test", "error unknown account nobody@x.test"},
        {"drop b@x.test", "error b@x.test is not signed in"},
        {"drop", "error usage: drop ACCOUNT ..."},
        {"logout a@x.test soon", "error bad arguments for logout (try help)"},
    };
    for (const auto& [command, answer] : cases)
        EXPECT_EQ(service_.control(command, now_), answer) << command;
}

}  // namespace
