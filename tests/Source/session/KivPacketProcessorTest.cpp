// The event translation against the stand-in: each packet it sends, or one
// written by hand and sent through it, arrives on the main thread as the
// notification with exactly the expected keys.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <set>
#include <thread>

#include "KivContactListTypes.h"
#include "KivMainThread.h"
#include "KivPacketProcessor.h"
#include "KivRawPacket.h"
#include "KivTestPrinters.h"
#include "KivTestWait.h"
#include "e2e_support.h"
#include "improto.h"

namespace {

using kivtest::RawBody;
using kivtest::rawCommand;

// The account signed in by the fixture and the recipient of every packet sent by hand.
const std::string kAnn = "ann@kiv.test";

// Everything the processor delivers, in the order it arrived on the main thread.
struct Delivery {
    QString what;  // a notification name, or "error N", "ping N", "web N"
    KivNotification notification;
    // Filled from web session replies. It stays empty when the session was refused, and also for
    // other kinds of delivery.
    std::optional<QString> ticket;
};

// Plays both roles the processor needs, receiver and facade. Notifications, errors, ping periods
// and web replies thus land in one list, which lets the connection tests check their order
// relative to each other.
class Recorder : public KivNotificationReceiver, public KivPacketProcessor::Facade {
  public:
    void postNotification(const KivNotification& n) override {
        // The processor is called on the connection's thread and has to hand its results over. The
        // check also protects the recorder itself, whose vector has no lock.
        EXPECT_TRUE(isMainThread());
        deliveries.push_back({n.name, n, {}});
    }
    void setPingPeriod(unsigned seconds) override {
        deliveries.push_back({QStringLiteral("ping %1").arg(seconds), {}, {}});
    }
    bool showErrorMessage(int code) override {
        EXPECT_TRUE(isMainThread());
        deliveries.push_back({QStringLiteral("error %1").arg(code), {}, {}});
        return true;
    }
    // Answers from the set that a test fills by hand. Asking does not remove the number, so one
    // recorded request can let several profile answers through.
    bool hasRequestWithId(int reqId) override { return requests.count(reqId) > 0; }
    void webSessionReply(int reqId, const std::optional<QString>& ticket) override {
        EXPECT_TRUE(isMainThread());
        // A web reply uses up its request. An unrecorded number, or a second reply to the same
        // one, leaves no delivery.
        if (requests.erase(reqId) == 0) return;
        deliveries.push_back({QStringLiteral("web %1").arg(reqId), {}, ticket});
    }

    // The first delivery named `what` after position `from`, waiting for it.
    std::optional<Delivery> waitFor(const QString& what, size_t* from = nullptr) {
        // With a position given, the search starts there and moves it just past the match, so
        // repeated calls walk through deliveries of the same name. Without one, the whole record
        // is searched from the beginning. When nothing arrives in time the position is unchanged
        // and the result is empty.
        size_t start = from ? *from : 0;
        std::optional<Delivery> found;
        kivtest::waitUntil([&] {
            for (size_t i = start; i < deliveries.size(); ++i)
                if (deliveries[i].what == what) {
                    // A copy is returned because later deliveries can make the vector reallocate,
                    // which would leave a pointer into it dangling.
                    found = deliveries[i];
                    if (from) *from = i + 1;
                    return true;
                }
            return false;
        });
        return found;
    }
    QStringList names() const {
        QStringList out;
        for (const Delivery& d : deliveries) out << d.what;
        return out;
    }

    std::vector<Delivery> deliveries;
    // Request numbers that count as pending. A test inserts a number before it lets events run,
    // otherwise the answer is taken for an unrequested one.
    std::set<int> requests;
};

class PacketProcessor : public ::testing::Test {
  protected:
    // Signs Ann in and waits until the sign-in traffic is over, so a test can take the current
    // number of deliveries as its starting point. The handler is set before the login because the
    // first packets may follow at once.
    void SetUp() override {
        pcon_ = dovInit("127.0.0.1", server_.port(), PROXY_TYPE_NONE, nullptr);
        ASSERT_NE(pcon_, nullptr);
        dovSetHandler(pcon_, &KivPacketProcessor::callback, &processor_);
        ASSERT_EQ(login(pcon_, kAnn, "ann-secret"), DOV_OK);
        ASSERT_TRUE(recorder_.waitFor(KivNotificationName::contactListContactsReceived));
        // The gate is waited for as well as the notification, since packets about contacts are
        // held back until it is open.
        ASSERT_TRUE(kivtest::waitUntil([&] { return processor_.isContactsLoaded(); }));
        // The sign-in's last packet.
        ASSERT_TRUE(recorder_.waitFor(KivNotificationName::mailStatusChanged));
    }
    // The connection holds a raw pointer to processor_, so it is freed here, before the fixture's
    // members are destroyed.
    void TearDown() override { dovFree(pcon_); }

    static int login(TDovConnection* pcon, const std::string& user, const std::string& password) {
        return dovConnect(pcon, user.c_str(), password.c_str(), 1, "STATUS_ONLINE", nullptr, "",
                          0x17, "kiv-test", "ru", "kiv test", 10);
    }
    void send(uint32_t msg, uint32_t seq, const RawBody& body) {
        // The server's "ok" answers the control command and says nothing about delivery. Whether
        // the packet got through the processor is seen only in the recorder.
        ASSERT_EQ(server_.control(rawCommand(kAnn, msg, seq, body)), "ok");
    }
    // A mailbox report that marks where a test's packets end.
    void sendMarker(uint32_t unread) { send(ZOLM_CS_MAILBOX_STATUS, 999, RawBody().u32(unread)); }
    // Deliveries after `from` up to the marker, which is waited for.
    std::vector<Delivery> untilMarker(uint32_t unread, size_t from) {
        std::vector<Delivery> out;
        // The marker is recognised by both name and count. An ordinary mailbox report with another
        // number does not end the range, so each marker count should be one the test does not
        // otherwise use.
        const QString marker = QString::number(unread);
        // EXPECT is used because ASSERT cannot return from a function with a result. On a timeout
        // the test is marked failed and an empty list comes back, so an empty result alone does
        // not prove that nothing arrived.
        EXPECT_TRUE(kivtest::waitUntil([&] {
            for (size_t i = from; i < recorder_.deliveries.size(); ++i)
                if (recorder_.deliveries[i].what == KivNotificationName::mailStatusChanged &&
                    recorder_.deliveries[i].notification.objectText() == marker) {
                    // The marker itself is left out, so a dropped packet gives an empty list.
                    out.assign(recorder_.deliveries.begin() + qsizetype(from),
                               recorder_.deliveries.begin() + qsizetype(i));
                    return true;
                }
            return false;
        })) << "marker "
            << unread << " did not arrive";
        return out;
    }

    // Declared first so that the server outlives the rest. The recorder likewise comes before the
    // processor, which refers to it in both of its roles.
    e2e::DevServer server_;
    Recorder recorder_;
    KivPacketProcessor processor_{recorder_, recorder_};
    TDovConnection* pcon_ = nullptr;
};

// ---- Rows written by hand, one case each -----------------------------------

struct RowCase {
    // Also used as the suffix of the generated test name, so it has to be unique and made of
    // letters and digits.
    const char* name;
    uint32_t msg;
    uint32_t seq;
    RawBody body;
    QString notification;  // empty: the packet is dropped
    // The complete set of expected keys: the comparison is exact, so a surplus key fails the row
    // just as a missing one does.
    KivUserInfo keys;
    QString object;
};

// GoogleTest finds this function by the argument type and prints the row's name instead of a dump
// of its bytes.
void PrintTo(const RowCase& c, std::ostream* out) {
    *out << c.name;
}

// The text of an authorization request is a base64 packet of its own with nick and text inside.
// The processor has to unpack it into two separate keys.
std::string authBlob(const std::string& nick, const std::string& text) {
    return kivtest::base64(RawBody().u32(2).lps16(nick).lps16(text).data());
}

// The table is built at the first call instead of during static initialisation, and kept for later
// calls.
const std::vector<RowCase>& rowCases() {
    // Some rows pin down where a number comes from. A message takes its id from the body (7, not
    // the header's 5), while a delivery report takes it from the header (17). A refused contact
    // has no id in the body and gets -1. The status 0x80000001 is written as a signed number:
    // 2147483649 minus 4294967296 is -2147483647.
    static const std::vector<RowCase> cases = {
        {"PlainMessage",
         ZOLM_CS_MESSAGE_ACK,
         5,
         RawBody().u32(7).u32(0).lps("bob@kiv.test").lps16("привет"),
         KivNotificationName::messageReceived,
         {{"email", "bob@kiv.test"}, {"text", "привет"}, {"id", "7"}, {"flags", "0"}},
         {}},
        {"RichMessageWithUndecodableRtfHasBackgroundOnly",
         ZOLM_CS_MESSAGE_ACK,
         6,
         RawBody().u32(8).u32(ZOLM_MSG_RTF).lps("bob@kiv.test").lps16("x").lps("!!!!"),
         KivNotificationName::messageReceived,
         {{"email", "bob@kiv.test"},
          {"text", "x"},
          {"id", "8"},
          {"flags", "128"},
          {"background", "-1"}},
         {}},
        {"AuthorizationRequestCarriesNick",
         ZOLM_CS_MESSAGE_ACK,
         7,
         RawBody()
             .u32(9)
             .u32(ZOLM_MSG_AUTHORIZE)
             .lps("cid@kiv.test")
             .lps(authBlob("Сид", "let me in")),
         KivNotificationName::messageReceived,
         {{"email", "cid@kiv.test"},
          {"text", "let me in"},
          {"id", "9"},
          {"flags", "8"},
          {"nick", "Сид"}},
         {}},
        {"MessageWithoutTextIsDropped",
         ZOLM_CS_MESSAGE_ACK,
         8,
         RawBody().u32(10).u32(0).lps("bob@kiv.test").lps16(""),
         {},
         {},
         {}},
        {"MessageWithBadSenderBytesIsDropped",
         ZOLM_CS_MESSAGE_ACK,
         9,
         RawBody().u32(11).u32(0).lps("b\xFFob@kiv.test").lps16("hi"),
         {},
         {},
         {}},
        {"UserStatusWithEveryField",
         ZOLM_CS_USER_STATUS,
         10,
         RawBody()
             .u32(0x80000001)
             .lps("STATUS_INVISIBLE")
             .lps16("Тихо")
             .lps16("ушёл")
             .lps("bob@kiv.test")
             .u32(0x17)
             .lps("client=\"x\" version=\"2\""),
         KivNotificationName::userStatusChanged,
         {{"email", "bob@kiv.test"},
          {"status", "-2147483647"},
          {"title", "Тихо"},
          {"description", "ушёл"},
          {"special", "STATUS_INVISIBLE"},
          {"agent", "client=\"x\" version=\"2\""}},
         {}},
        {"UserStatusWithEmptyOptionals",
         ZOLM_CS_USER_STATUS,
         11,
         RawBody().u32(1).lps("").lps16("").lps16("").lps("bob@kiv.test").u32(0).lps(""),
         KivNotificationName::userStatusChanged,
         {{"email", "bob@kiv.test"}, {"status", "1"}},
         {}},
        {"UserStatusWithoutUserIsDropped",
         ZOLM_CS_USER_STATUS,
         12,
         RawBody().u32(1).lps("").lps16("").lps16("").lps("").u32(0).lps(""),
         {},
         {},
         {}},
        {"DeliveryReportIdIsTheHeaderSeq",
         ZOLM_CS_MESSAGE_STATUS,
         17,
         RawBody().u32(2),
         KivNotificationName::messageDeliveryReport,
         {{"id", "17"}, {"status", "2"}},
         {}},
        {"SelfUserInfo",
         ZOLM_CS_USER_INFO,
         13,
         RawBody()
             .lps("ZOLM.NICKNAME")
             .lps16("Первый")
             .lps("HAS_VIMBO")
             .lps16("")
             .lps("MESSAGES.UNREAD")
             .lps16("4")
             .lps("ZOLM.NICKNAME")
             .lps16("Второй")
             .lps("OTHER")
             .lps16("x"),
         KivNotificationName::selfUserInfoReceived,
         {{"nickname", "Второй"}, {"vimbo", "YES"}, {"unread", "4"}},
         {}},
        {"SelfUserInfoEmptyValuesAreLeftOut",
         ZOLM_CS_USER_INFO,
         14,
         RawBody().lps("ZOLM.NICKNAME").lps16("").lps("MESSAGES.UNREAD").lps16(""),
         KivNotificationName::selfUserInfoReceived,
         {},
         {}},
        {"ContactAdded",
         ZOLM_CS_ADD_CONTACT_ACK,
         15,
         RawBody().u32(0).u32(45),
         KivNotificationName::contactAdded,
         {{"seq", "15"}, {"id", "45"}, {"status", "0"}},
         {}},
        {"ContactAddRefusedHasNoId",
         ZOLM_CS_ADD_CONTACT_ACK,
         16,
         RawBody().u32(3),
         KivNotificationName::contactAdded,
         {{"seq", "16"}, {"id", "-1"}, {"status", "3"}},
         {}},
        {"ContactModified",
         ZOLM_CS_MODIFY_CONTACT_ACK,
         18,
         RawBody().u32(5),
         KivNotificationName::contactModified,
         {{"seq", "18"}, {"status", "5"}},
         {}},
        {"ContactAuthorized",
         ZOLM_CS_AUTHORIZE_ACK,
         19,
         RawBody().lps("bob@kiv.test"),
         KivNotificationName::contactAuthorized,
         {},
         "bob@kiv.test"},
        {"ContactAuthorizedByNobodyIsDropped",
         ZOLM_CS_AUTHORIZE_ACK,
         20,
         RawBody().lps(""),
         {},
         {},
         {}},
        {"MailStatus",
         ZOLM_CS_MAILBOX_STATUS,
         21,
         RawBody().u32(7),
         KivNotificationName::mailStatusChanged,
         {},
         "7"},
        {"NewMailTextsAreCp1251",
         ZOLM_CS_NEW_MAIL,
         22,
         RawBody()
             .u32(3)
             .lps("\xC0\xED\xFF <a@b.c>")
             .lps("\xCF\xF0\xE8\xE2\xE5\xF2")
             .bytes(std::string(8, '\1')),
         KivNotificationName::newMailReceived,
         {{"from", "Аня <a@b.c>"}, {"subject", "Привет"}, {"unread", "3"}},
         {}},
        {"NewMailWithoutSubject",
         ZOLM_CS_NEW_MAIL,
         23,
         RawBody().u32(1).lps("a@b.c").lps("").bytes(std::string(8, '\2')),
         KivNotificationName::newMailReceived,
         {{"from", "a@b.c"}, {"unread", "1"}},
         {}},
        {"NewMailWithoutSenderIsDropped",
         ZOLM_CS_NEW_MAIL,
         24,
         RawBody().u32(1).lps("").lps("s").bytes(std::string(8, '\3')),
         {},
         {},
         {}},
        {"UnknownPacketIsDropped", 0x1077, 25, RawBody().u32(1), {}, {}, {}},
    };
    // Optional values that are empty leave their key out, whereas an empty sender or an empty
    // message text drops the whole packet. HAS_VIMBO is the exception, since its mere presence
    // gives "YES". When a name repeats, the last value wins. Mail headers are single-byte
    // Cyrillic: C0 ED FF becomes "Аня".
    return cases;
}

// Joins the signed-in fixture with the table, so each row runs against its own server and session
// and cannot be disturbed by the rows before it.
class PacketRow : public PacketProcessor, public ::testing::WithParamInterface<RowCase> {};

TEST_P(PacketRow, ArrivesWithExactlyItsKeys) {
    const RowCase& c = GetParam();
    // Taken before sending, so the deliveries of the sign-in stay out of the comparison.
    const size_t from = recorder_.deliveries.size();
    send(c.msg, c.seq, c.body);
    // The marker follows the packet on the same connection. Once it has arrived, the packet has
    // been dealt with, and a dropped one can be proved without waiting for a timeout.
    sendMarker(1000);
    const std::vector<Delivery> got = untilMarker(1000, from);
    if (c.notification.isEmpty()) {
        EXPECT_TRUE(got.empty()) << got.front().what.toStdString();
        return;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].what, c.notification);
    // Compared as a whole, which also checks that empty optional fields left no key behind.
    EXPECT_EQ(got[0].notification.userInfo, c.keys);
    EXPECT_EQ(got[0].notification.objectText(), c.object);
}

// The generator names each test after its row, so a failure points to the packet and not to an
// index.
INSTANTIATE_TEST_SUITE_P(Rows, PacketRow, ::testing::ValuesIn(rowCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Rows from the stand-in's own traffic ----------------------------------

TEST_F(PacketProcessor, SignInDeliversOwnInfoListAndMailbox) {
    // The fixture has already waited for the sign-in, so the searches in this test without a
    // position find their deliveries in the record.
    auto info = recorder_.waitFor(KivNotificationName::selfUserInfoReceived);
    ASSERT_TRUE(info);
    // There is no "vimbo" key: it appears only when the server mentions the feature, and its
    // absence is not spelled out as "NO".
    EXPECT_EQ(info->notification.userInfo, (KivUserInfo{{"nickname", "Ann"}, {"unread", "0"}}));
    auto groups = recorder_.waitFor(KivNotificationName::contactListGroupsReceived);
    ASSERT_TRUE(groups);
    EXPECT_EQ(std::get<QList<KivEventsGroupData>>(groups->notification.object),
              (QList<KivEventsGroupData>{{"Friends", 0, 0}}));
    auto contacts = recorder_.waitFor(KivNotificationName::contactListContactsReceived);
    const auto& list = std::get<QList<KivEventsContactData>>(contacts->notification.object);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].email, "bob@kiv.test");
    EXPECT_EQ(list[0].alias, "Bob");
    EXPECT_EQ(list[0].userId, 20u);
    EXPECT_EQ(list[0].groupId, 0u);
    EXPECT_EQ(list[1].email, "echo@kiv.test");
    EXPECT_EQ(list[1].userId, 21u);
    auto mail = recorder_.waitFor(KivNotificationName::mailStatusChanged);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->notification.objectText(), "0");
    // Groups, then contacts, each once.
    EXPECT_EQ(recorder_.names().count(KivNotificationName::contactListGroupsReceived), 1);
    EXPECT_LT(recorder_.names().indexOf(KivNotificationName::contactListGroupsReceived),
              recorder_.names().indexOf(KivNotificationName::contactListContactsReceived));
}

TEST_F(PacketProcessor, MessagesStatusesAndMailFromTheStandIn) {
    // One position serves the whole test. Each wait moves it on, so the second messageReceived
    // found is the rich message and not the plain one again.
    size_t at = recorder_.deliveries.size();
    ASSERT_EQ(server_.control("send bob@kiv.test ann@kiv.test hello ann"), "ok");
    auto plain = recorder_.waitFor(KivNotificationName::messageReceived, &at);
    ASSERT_TRUE(plain);
    const KivUserInfo& p = plain->notification.userInfo;
    EXPECT_EQ(p.value("email"), "bob@kiv.test");
    EXPECT_EQ(p.value("text"), "hello ann");
    EXPECT_FALSE(p.value("id").isEmpty());
    EXPECT_EQ(p.value("flags"), "0");
    // Together with the four checks above this excludes further keys: a live plain message has no
    // date, text formatting or background.
    EXPECT_EQ(p.size(), 4);

    ASSERT_EQ(server_.control("send-rich bob@kiv.test ann@kiv.test bold move"), "ok");
    auto rich = recorder_.waitFor(KivNotificationName::messageReceived, &at);
    ASSERT_TRUE(rich);
    const KivUserInfo& r = rich->notification.userInfo;
    EXPECT_EQ(r.value("flags"), "128");
    EXPECT_TRUE(r.value("rtf").startsWith("{\\rtf")) << r.value("rtf").toStdString();
    EXPECT_EQ(r.value("background"), "-1");
    // The rich message has the four keys of the plain one plus "rtf" and "background".
    EXPECT_EQ(r.size(), 6);

    e2e::Client bob("127.0.0.1", server_.port());
    ASSERT_EQ(bob.login("bob@kiv.test", "bob-secret"), DOV_OK);
    ASSERT_EQ(server_.control("status bob@kiv.test away Lunch"), "ok");
    std::optional<Delivery> status;
    // Bob's sign-in may cause status changes of its own. The loop passes over them until the away
    // status 2 arrives, and ends with an empty result if it does not.
    while ((status = recorder_.waitFor(KivNotificationName::userStatusChanged, &at)))
        if (status->notification.userInfo.value("status") == "2") break;
    ASSERT_TRUE(status);
    EXPECT_EQ(status->notification.userInfo.value("email"), "bob@kiv.test");
    EXPECT_EQ(status->notification.userInfo.value("title"), "Lunch");
    EXPECT_EQ(status->notification.userInfo.value("agent"), "kiv-e2e");

    ASSERT_EQ(server_.control("mail ann@kiv.test news@kiv.test Weekly"), "ok");
    auto mail = recorder_.waitFor(KivNotificationName::newMailReceived, &at);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->notification.userInfo,
              (KivUserInfo{{"from", "news@kiv.test"}, {"subject", "Weekly"}, {"unread", "1"}}));
    // New mail is followed by a separate mailbox report with the updated count. The position
    // already lies behind the mail, so the sign-in's report of 0 cannot be found here.
    auto count = recorder_.waitFor(KivNotificationName::mailStatusChanged, &at);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->notification.objectText(), "1");
}

TEST_F(PacketProcessor, RepliesToOwnRequests) {
    // A delivery report names the message's sequence number.
    char* echo = const_cast<char*>("echo@kiv.test");
    // The function takes an array of recipients, so the address of the single pointer is passed
    // with a count of 1. The result is the sequence number that the report must repeat.
    const int messageSeq = dovSendMessage(pcon_, 1, &echo, 0, "ping", nullptr);
    ASSERT_GE(messageSeq, 0);
    // Taking the position after sending loses nothing. Deliveries are recorded on the main thread,
    // which is busy with this test until the wait below lets events run.
    size_t at = recorder_.deliveries.size();
    auto report = recorder_.waitFor(KivNotificationName::messageDeliveryReport, &at);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->notification.userInfo.value("id"), QString::number(messageSeq));
    EXPECT_EQ(report->notification.userInfo.value("status").isEmpty(), false);

    const int addSeq = dovAddContact(pcon_, 0, "Ann", 0, "cid@kiv.test", "Cid", nullptr, " ", 0);
    ASSERT_GE(addSeq, 0);
    auto added = recorder_.waitFor(KivNotificationName::contactAdded, &at);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->notification.userInfo,
              (KivUserInfo{{"seq", QString::number(addSeq)}, {"id", "22"}, {"status", "0"}}));

    const int webSeq = dovGetWEBSSession(pcon_);
    ASSERT_GE(webSeq, 0);
    recorder_.requests.insert(webSeq);  // recorded before the answer is handled
    // No position is needed, because the name contains the request's number and so matches only
    // this reply.
    auto web = recorder_.waitFor(QStringLiteral("web %1").arg(webSeq));
    ASSERT_TRUE(web);
    ASSERT_TRUE(web->ticket);
    EXPECT_EQ(web->ticket->size(), 32);
}

TEST_F(PacketProcessor, ProfileAnswerOnlyForARecordedRequest) {
    // Zero-initialised, so every search field that is not set below stays empty.
    TDovSearch search{};
    search.user = "bob";
    search.domain = "kiv.test";
    const int seq = dovSearchRequest(pcon_, &search);
    ASSERT_GE(seq, 0);
    // The processor asks hasRequestWithId before it passes a profile answer on. The number has to
    // be in the set before the wait lets events run.
    recorder_.requests.insert(seq);
    size_t at = recorder_.deliveries.size();
    auto details = recorder_.waitFor(KivNotificationName::contactDetailsReceived, &at);
    ASSERT_TRUE(details);
    // The keys carry the request number alone; the profile rows travel in the object.
    EXPECT_EQ(details->notification.userInfo, (KivUserInfo{{"seq", QString::number(seq)}}));
    const auto& rows = std::get<QList<KivEventsProfileData>>(details->notification.object);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].user, "bob");
    EXPECT_EQ(rows[0].domain, "kiv.test");
    EXPECT_EQ(rows[0].name, "Robert");
    EXPECT_EQ(rows[0].surname, "Baker");
    EXPECT_EQ(rows[0].location, "Testville");
    EXPECT_EQ(rows[0].nick, "Bob");
    EXPECT_GT(rows[0].serverTime, 0u);

    // The same answer without a recorded request is dropped.
    recorder_.requests.clear();
    ASSERT_GE(dovSearchRequest(pcon_, &search), 0);
    sendMarker(1001);
    // The earlier wait moved the position past the first answer, so only an answer to the second
    // search could fail this check.
    for (const Delivery& d : untilMarker(1001, at))
        EXPECT_NE(d.what, KivNotificationName::contactDetailsReceived);
}

TEST_F(PacketProcessor, OfflineMessageCarriesItsDate) {
    dovFree(pcon_);
    // The server answers a bare "ok" once nobody is listed as signed in. Sending earlier could
    // deliver the messages to the closing session instead of storing them for the next one.
    ASSERT_TRUE(kivtest::waitUntil([&] { return server_.control("who") == "ok"; }));
    ASSERT_EQ(server_.control("send bob@kiv.test ann@kiv.test while you were out"), "ok");
    ASSERT_EQ(server_.control("send-rich bob@kiv.test ann@kiv.test and in bold"), "ok");
    // The processor is used again and its gate is still open from the first session. It must be
    // closed by hand, or the stored messages would not wait for the new list.
    processor_.contactsLoaded(false);
    const size_t at = recorder_.deliveries.size();
    // The member is reassigned, so TearDown frees this second connection.
    pcon_ = dovInit("127.0.0.1", server_.port(), PROXY_TYPE_NONE, nullptr);
    dovSetHandler(pcon_, &KivPacketProcessor::callback, &processor_);
    ASSERT_EQ(login(pcon_, kAnn, "ann-secret"), DOV_OK);
    // The two stored messages are told apart by their order. The position moves past the plain one
    // before the rich one is looked for.
    size_t from = at;
    auto message = recorder_.waitFor(KivNotificationName::messageReceived, &from);
    ASSERT_TRUE(message);
    const KivUserInfo& m = message->notification.userInfo;
    EXPECT_EQ(m.value("email"), "bob@kiv.test");
    EXPECT_EQ(m.value("text"), "while you were out");
    EXPECT_EQ(m.value("flags"), "0");
    // Only the start of the date is fixed, as in "Tue, 03 Jun 2008 11:05:30". The pattern has no
    // end anchor, so whatever follows the time is accepted.
    EXPECT_TRUE(QRegularExpression(R"(^\w{3}, \d{2} \w{3} \d{4} \d\d:\d\d:\d\d)")
                    .match(m.value("date"))
                    .hasMatch())
        << m.value("date").toStdString();
    EXPECT_FALSE(m.contains("id"));
    // A stored message has "date" where a live one has "id", so the count is four again.
    EXPECT_EQ(m.size(), 4);
    auto rich = recorder_.waitFor(KivNotificationName::messageReceived, &from);
    ASSERT_TRUE(rich);
    const KivUserInfo& r = rich->notification.userInfo;
    EXPECT_EQ(r.value("flags"), "128");
    EXPECT_TRUE(r.value("rtf").startsWith("{\\rtf")) << r.value("rtf").toStdString();
    EXPECT_TRUE(r.contains("background"));
    EXPECT_TRUE(r.contains("date"));
    EXPECT_EQ(r.size(), 6);
    // The stored message waited for the list.
    EXPECT_GT(recorder_.names().lastIndexOf(KivNotificationName::messageReceived),
              recorder_.names().lastIndexOf(KivNotificationName::contactListContactsReceived));
}

// ---- The contact-list gate ---------------------------------------------------

RawBody contactListBody() {
    // After a zero and the number of groups come two format strings, with one letter for each
    // field: u for a number, s for a string. The twelve letters of the second must match, in
    // order, what the lambda below writes for a contact.
    RawBody b;
    b.u32(0).u32(4).lps("us").lps("uussuussssus");
    b.u32(0).lps16("Друзья");
    // A removed group is not delivered but still takes up its index, which is why "Work" has id 2
    // and not 1.
    b.u32(CONTACT_FLAG_REMOVED).lps16("Gone");
    // The highest byte of the flags is delivered as the group's last number: 0x05000000 gives 5.
    b.u32(0x05000000).lps16("Work");
    // A group without a name is left out of the result.
    b.u32(0).lps16("");
    auto contact = [&](uint32_t flags, uint32_t group, const char* email, const char* nick,
                       uint32_t server_flags, uint32_t status, const char* phone, const char* uri,
                       const char* title, const char* desc, const char* ua) {
        b.u32(flags)
            .u32(group)
            .lps(email)
            .lps16(nick)
            .u32(server_flags)
            .u32(status)
            .lps(phone)
            .lps(uri)
            .lps16(title)
            .lps16(desc)
            .u32(0)
            .lps(ua);
    };
    // The high bit of the status must survive. The phone number "1" does not reach the expected
    // record, whose phones stay empty.
    contact(0, 0, "a@b.cd", "", 0, 0x80000001, "1", "", "", "", "");
    // Left out of the result but counted: this record uses up id 21, and the next one, also left
    // out, uses up 22.
    contact(CONTACT_FLAG_REMOVED, 0, "gone@b.cd", "Gone", 0, 1, "", "", "", "", "");
    contact(0, 0, "a@bc", "Short", 0, 1, "", "", "", "", "");
    // The three visibility flags combine to 1 + 2 + 4 = 7. The contact is not authorized, so it
    // lands in the group for such contacts instead of the group 2 named in the packet.
    contact(CONTACT_FLAG_VIS1 | CONTACT_FLAG_VIS2 | CONTACT_FLAG_VIS4, 2, "wait@b.cd", "Ждёт",
            CONTACT_SERVER_FLAG_NOT_AUTHORIZED, 4, "123,456", "status_dnd", "Занят", "D", "ua");
    // For a phone contact only alias and number are kept. The status, its texts and the agent in
    // the packet are filled in to show that they are ignored.
    contact(CONTACT_FLAG_PHONE, 0, "phone", "Мама", 0, 1, "79001234567", "x", "t", "d", "u");
    return b;
}

TEST_F(PacketProcessor, ContactListRecordsAsReceived) {
    // The gate is closed first, so the last check of the test shows that the list itself opened
    // it.
    processor_.contactsLoaded(false);
    size_t at = recorder_.deliveries.size();
    send(ZOLM_CS_CONTACT_LIST, 40, contactListBody());
    auto groups = recorder_.waitFor(KivNotificationName::contactListGroupsReceived, &at);
    ASSERT_TRUE(groups);
    EXPECT_EQ(std::get<QList<KivEventsGroupData>>(groups->notification.object),
              (QList<KivEventsGroupData>{{"Друзья", 0, 0}, {"Work", 2, 5}}));
    auto contacts = recorder_.waitFor(KivNotificationName::contactListContactsReceived, &at);
    ASSERT_TRUE(contacts);
    KivEventsContactData plain;
    plain.email = "a@b.cd";
    plain.wireStatus = 0x80000001;
    // Contact ids start at 20 and follow the position in the packet, with dropped records counted.
    // The five records take 20 to 24, and the three delivered ones have 20, 23 and 24.
    plain.userId = 20;
    plain.groupId = 0;
    KivEventsContactData waiting;
    waiting.email = "wait@b.cd";
    waiting.alias = "Ждёт";
    waiting.visibility = 7;
    waiting.wireStatus = 4;
    waiting.statusUri = "status_dnd";
    waiting.statusTitle = "Занят";
    waiting.statusDescription = "D";
    waiting.userAgent = "ua";
    waiting.phones = "123,456";
    waiting.userId = 23;
    waiting.groupId = KivContactListIds::kNotAuthorizedGroup;
    KivEventsContactData phone;
    phone.email = "phone";
    phone.alias = "Мама";
    phone.phoneContact = true;
    phone.phones = "79001234567";
    phone.userId = 24;
    phone.groupId = KivContactListIds::kPhoneGroup;
    const auto& list = std::get<QList<KivEventsContactData>>(contacts->notification.object);
    // Whole records are compared, so fields not set above must have their default values.
    EXPECT_EQ(list, (QList<KivEventsContactData>{plain, waiting, phone}));
    EXPECT_TRUE(processor_.isContactsLoaded());
}

TEST_F(PacketProcessor, ContactEventsWaitForTheList) {
    processor_.contactsLoaded(false);
    // Without a recorded request the profile answer would be dropped for that reason, and the test
    // could not tell whether it had been held back.
    recorder_.requests.insert(56);
    const size_t at = recorder_.deliveries.size();
    // Every event about contacts, then two that are not.
    send(ZOLM_CS_MESSAGE_ACK, 50, RawBody().u32(1).u32(0).lps("bob@kiv.test").lps16("early"));
    send(ZOLM_CS_USER_STATUS, 51,
         RawBody().u32(1).lps("").lps16("").lps16("").lps("bob@kiv.test").u32(0).lps(""));
    send(ZOLM_CS_MESSAGE_STATUS, 52, RawBody().u32(1));
    send(ZOLM_CS_ADD_CONTACT_ACK, 53, RawBody().u32(0).u32(30));
    send(ZOLM_CS_MODIFY_CONTACT_ACK, 54, RawBody().u32(0));
    send(ZOLM_CS_AUTHORIZE_ACK, 55, RawBody().lps("bob@kiv.test"));
    send(ZOLM_CS_ANKETA_INFO, 56, RawBody().u32(0));
    send(ZOLM_CS_NEW_MAIL, 57, RawBody().u32(1).lps("a@b.c").lps("s").bytes(std::string(8, 0)));
    send(ZOLM_CS_USER_INFO, 58, RawBody().lps("ZOLM.NICKNAME").lps16("Ann"));
    sendMarker(1002);
    QStringList before;
    // The marker passes the closed gate too, being a mailbox report. Whatever is missing before it
    // has been held back, not merely delayed on the way.
    for (const Delivery& d : untilMarker(1002, at)) before << d.what;
    EXPECT_EQ(before, (QStringList{KivNotificationName::newMailReceived,
                                   KivNotificationName::selfUserInfoReceived}));

    send(ZOLM_CS_CONTACT_LIST, 59, contactListBody());
    size_t from = at;
    // The profile answer was the last packet held back, so once it arrives the others have been
    // delivered and the order can be compared.
    ASSERT_TRUE(recorder_.waitFor(KivNotificationName::contactDetailsReceived, &from));
    QStringList after = recorder_.names().mid(qsizetype(at));
    for (const QString& early :
         {KivNotificationName::newMailReceived, KivNotificationName::selfUserInfoReceived,
          KivNotificationName::mailStatusChanged})
        after.removeAll(early);
    // In the order received, after the list.
    EXPECT_EQ(
        after,
        (QStringList{KivNotificationName::contactListGroupsReceived,
                     KivNotificationName::contactListContactsReceived,
                     KivNotificationName::messageReceived, KivNotificationName::userStatusChanged,
                     KivNotificationName::messageDeliveryReport, KivNotificationName::contactAdded,
                     KivNotificationName::contactModified, KivNotificationName::contactAuthorized,
                     KivNotificationName::contactDetailsReceived}));
}

// The logout code is the object and there are no keys. The gate closes again, so contact events of
// a following session wait for that session's own list.
TEST_F(PacketProcessor, LogoutClosesTheGate) {
    const size_t at = recorder_.deliveries.size();
    send(ZOLM_CS_LOGOUT, 60, RawBody().u32(3));
    size_t from = at;
    auto logout = recorder_.waitFor(KivNotificationName::logoutOccurs, &from);
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->notification.objectText(), "3");
    EXPECT_TRUE(logout->notification.userInfo.isEmpty());
    EXPECT_FALSE(processor_.isContactsLoaded());
}

// ---- Profile rows ----------------------------------------------------------

TEST_F(PacketProcessor, ProfileColumnsAreFoundByName) {
    // Recorded first, since profile answers without a request are dropped.
    recorder_.requests.insert(70);
    RawBody b;
    // Six fields make one row, so the row count follows from the data: twelve values give two
    // rows. The 5 is just an upper bound.
    b.u32(1).u32(6).u32(5).u32(1276603200);  // status, fields, max rows, server time
    // "Domain" appears twice on purpose. The later column wins, so the first row ends up with
    // "second.ru".
    b.lps("Nickname").lps("Domain").lps("Sex").lps("zolm_status").lps("Domain").lps("Birthday");
    // No "Username" column: the first column is taken for it.
    b.lps16("Ник").lps("first.ru").lps("2").lps("").lps("second.ru").lps("1980-06-15");
    // A nearly empty row is still delivered. Its empty strings leave the fields at their defaults,
    // and its own status 4 is used.
    b.lps16("").lps("").lps("").lps("4").lps("").lps("");
    size_t at = recorder_.deliveries.size();
    send(ZOLM_CS_ANKETA_INFO, 70, b);
    auto details = recorder_.waitFor(KivNotificationName::contactDetailsReceived, &at);
    ASSERT_TRUE(details);
    const auto& rows = std::get<QList<KivEventsProfileData>>(details->notification.object);
    ASSERT_EQ(rows.size(), 2);
    KivEventsProfileData first;
    first.user = "Ник";
    // The first column supplies both fields: the nick through its name and the user because no
    // column is called "Username".
    first.nick = "Ник";
    first.domain = "second.ru";
    first.sex = 2;
    first.birthday = "1980-06-15";
    first.serverTime = 1276603200;
    // The status column is empty in this row, and the value then is 9 and not 0.
    first.wireStatus = 9;
    EXPECT_EQ(rows[0], first);
    KivEventsProfileData second;
    second.serverTime = 1276603200;
    second.wireStatus = 4;
    EXPECT_EQ(rows[1], second);
}

TEST_F(PacketProcessor, ProfileAnswerWithoutTableHasNoObject) {
    recorder_.requests.insert(71);
    size_t at = recorder_.deliveries.size();
    send(ZOLM_CS_ANKETA_INFO, 71, RawBody().u32(0));
    auto details = recorder_.waitFor(KivNotificationName::contactDetailsReceived, &at);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->notification.userInfo, (KivUserInfo{{"seq", "71"}}));
    // An answer without a table has no object at all, which differs from an object holding an
    // empty list. The request number is still delivered, so the asker can be told that nothing was
    // found.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(details->notification.object));
}

TEST_F(PacketProcessor, RefusedWebSessionLeavesThePageUnopened) {
    recorder_.requests.insert(72);
    // The refusal has no ticket behind its zero. The reply must still reach the facade, so that
    // the pending request is ended.
    send(ZOLM_CS_GET_WEBS_SESSION_ACK, 72, RawBody().u32(0));
    auto web = recorder_.waitFor("web 72");
    ASSERT_TRUE(web);
    // The outer optional says that a reply came, the inner one that it brought no ticket.
    EXPECT_FALSE(web->ticket);
}

TEST_F(PacketProcessor, PingPeriodReachesTheFacade) {
    ASSERT_EQ(server_.control("ping-period ann@kiv.test 60"), "ok");
    EXPECT_TRUE(recorder_.waitFor("ping 60"));
    // A period of zero must not be passed on.
    send(ZOLM_CS_CONNECTION_PARAMS, 73, RawBody().u32(0));
    sendMarker(1003);
    // The range starts at 0, so the sign-in traffic is searched as well.
    for (const Delivery& d : untilMarker(1003, 0)) EXPECT_NE(d.what, "ping 0");
}

// ---- Connection errors -------------------------------------------------------

TEST_F(PacketProcessor, DroppedSessionGoesOfflineAndSignsInAgain) {
    const size_t at = recorder_.deliveries.size();
    ASSERT_EQ(server_.control("drop ann@kiv.test"), "ok");
    size_t from = at;
    ASSERT_TRUE(recorder_.waitFor(KivNotificationName::reconnect, &from));
    // The events run a little longer after the last expected delivery, so a repeated disconnect or
    // sign-in would appear in the list and fail the comparison.
    kivtest::processEventsFor(std::chrono::milliseconds(100));
    EXPECT_EQ(
        recorder_.names().mid(qsizetype(at)),
        (QStringList{KivNotificationName::disconnect, "error -6", KivNotificationName::reconnect}));
}

// The connection closes just as in the previous test, with the same error -6, but a logout came
// first. That must suppress the reconnect, so the client does not sign in again after being sent
// away.
TEST_F(PacketProcessor, LogoutByTheServerIsNotFollowedBySignIn) {
    const size_t at = recorder_.deliveries.size();
    ASSERT_EQ(server_.control("logout ann@kiv.test 16"), "ok");
    size_t from = at;
    ASSERT_TRUE(recorder_.waitFor("error -6", &from));
    // The missing reconnect can only be shown by waiting, so this pause is longer than the one in
    // the test before.
    kivtest::processEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(recorder_.names().mid(qsizetype(at)),
              (QStringList{KivNotificationName::logoutOccurs, KivNotificationName::disconnect,
                           "error -6"}));
}

// One damaged packet leads to two errors, -9 for the packet and -3 for the connection that closes
// after it. Only one disconnect and one reconnect may result from them.
TEST_F(PacketProcessor, DamagedPacketEndsTheSessionOnce) {
    const size_t at = recorder_.deliveries.size();
    ASSERT_EQ(server_.control("garbage ann@kiv.test 64"), "ok");
    size_t from = at;
    ASSERT_TRUE(recorder_.waitFor(KivNotificationName::reconnect, &from));
    kivtest::processEventsFor(std::chrono::milliseconds(100));
    // The core closes the connection after the damaged packet.
    EXPECT_EQ(recorder_.names().mid(qsizetype(at)),
              (QStringList{"error -9", KivNotificationName::disconnect, "error -3",
                           KivNotificationName::reconnect}));
}

struct ErrorCase {
    const char* name;
    int code;
    // Names in the form used by the recorder, in the order they must arrive. Errors and
    // notifications are mixed in one sequence.
    QStringList expected;
};

// Needs no server: the error codes are passed directly to a processor that has no connection.
class ConnectionError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ConnectionError, PostsInOrderOnTheMainThread) {
    Recorder recorder;
    KivPacketProcessor processor(recorder, recorder);
    TDovPacket packet{};
    // Called from a second thread, as the connection would do, while the recorder checks that
    // notifications and errors arrive on the main one. The thread is joined first, so everything
    // has been posted before the main thread starts to handle events.
    std::thread eventThread([&] { processor.eventCallback(GetParam().code, packet); });
    eventThread.join();
    kivtest::waitUntil(
        [&] { return recorder.deliveries.size() >= size_t(GetParam().expected.size()); });
    // Handles events a moment longer, so that deliveries beyond the expected number are caught as
    // well.
    kivtest::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(recorder.names(), GetParam().expected);
}

// The codes fall into three groups. A broken connection goes offline and signs in again. A
// rejected login or a failed connect goes offline and stays there. An unparsed packet is reported
// and leaves the session alone.
INSTANTIATE_TEST_SUITE_P(
    Codes, ConnectionError,
    ::testing::Values(
        ErrorCase{"IoError",
                  DOV_IO_ERROR,
                  {KivNotificationName::disconnect, "error -7", KivNotificationName::reconnect}},
        ErrorCase{"LoginRejected", DOV_LOGIN_REJECT, {KivNotificationName::disconnect, "error -8"}},
        ErrorCase{
            "CannotConnect", DOV_CANNOT_CONNECT, {KivNotificationName::disconnect, "error -5"}},
        ErrorCase{"NotParsed", DOV_PACKET_NOT_PARSED, {"error -10"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
