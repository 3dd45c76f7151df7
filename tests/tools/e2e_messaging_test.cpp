// The protocol core against the stand-in: messages, delivery reports, stored
// messages, presence, directory, SMS, mail notices and web-session tickets.
#include <gtest/gtest.h>

#include <thread>

#include "e2e_support.h"

namespace {

using e2e::Client;
using e2e::DevServer;
using e2e::Event;

class E2eMessaging : public ::testing::Test {
  protected:
    void TearDown() override { dovShutdown(); }

    // Consumes the contact list before returning, so a test starts with that part of the sign-in
    // behind it. Failures are recorded without stopping, since the function returns a value; the
    // server log is added to a failed login.
    std::unique_ptr<Client> signIn(const std::string& user, const std::string& password) {
        auto client = std::make_unique<Client>("127.0.0.1", server_.port());
        EXPECT_EQ(client->login(user, password), DOV_OK) << server_.log();
        EXPECT_TRUE(client->waitForMsg(ZOLM_CS_CONTACT_LIST));
        return client;
    }

    DevServer server_;
};

TEST_F(E2eMessaging, PlainAndRichMessagesWithDeliveryReports) {
    auto ann = signIn("ann@kiv.test", "ann-secret");
    auto bob = signIn("bob@kiv.test", "bob-secret");

    int seq = ann->send("bob@kiv.test", "Привет, Bob");
    ASSERT_GT(seq, 0);
    auto in = bob->waitForMsg(ZOLM_CS_MESSAGE_ACK);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->from, "ann@kiv.test");
    EXPECT_EQ(in->text, "Привет, Bob");
    EXPECT_EQ(in->flags & ZOLM_MSG_RTF, 0u);
    // The report repeats the number that send returned, which ties it to this message. A status of
    // 0 means delivered.
    auto report = ann->waitFor(
        [&](const Event& e) { return e.msg == ZOLM_CS_MESSAGE_STATUS && e.seq == uint32_t(seq); });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->status, 0u);

    // The double space before "words" has to survive, because the RTF is compared byte for byte on
    // arrival.
    const char* rtf = "{\\rtf1\\ansi \\b bold\\b0  words}";
    seq = bob->send("ann@kiv.test", "bold words", rtf, 0x00CCDDEE);
    auto rich = ann->waitForMsg(ZOLM_CS_MESSAGE_ACK);
    ASSERT_TRUE(rich);
    EXPECT_NE(rich->flags & ZOLM_MSG_RTF, 0u);
    EXPECT_EQ(rich->text, "bold words");
    EXPECT_EQ(rich->rtf, rtf);
    EXPECT_EQ(rich->back, 0x00CCDDEEu);
    // The status is part of the match, so a report with another status is passed over and the wait
    // ends in a timeout.
    EXPECT_TRUE(bob->waitFor([&](const Event& e) {
        return e.msg == ZOLM_CS_MESSAGE_STATUS && e.seq == uint32_t(seq) && e.status == 0;
    }));
}

TEST_F(E2eMessaging, EchoAccountAnswers) {
    auto ann = signIn("ann@kiv.test", "ann-secret");
    ann->send("echo@kiv.test", "are you there?");
    // Typing notices share the message type with real text. Without the flag check, such a notice
    // could be taken for the echo.
    auto answer = ann->waitFor([](const Event& e) {
        return e.msg == ZOLM_CS_MESSAGE_ACK && !(e.flags & ZOLM_MSG_TYPING);
    });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->from, "echo@kiv.test");
    EXPECT_EQ(answer->text, "are you there?");
}

TEST_F(E2eMessaging, OfflineMessageIsStoredDeliveredAndDeleted) {
    {
        // The inner block ends ann's session before cid signs in, so the message can reach cid
        // only from the store. Its sender still gets status 0, although the recipient is offline.
        auto ann = signIn("ann@kiv.test", "ann-secret");
        int seq = ann->send("cid@kiv.test", "while you were away", "{\\rtf1 while you were away}",
                            0x123456);
        EXPECT_TRUE(ann->waitFor([&](const Event& e) {
            return e.msg == ZOLM_CS_MESSAGE_STATUS && e.seq == uint32_t(seq) && e.status == 0;
        }));
    }
    // The number after "ok" is the count of messages stored for the account; it has to be 1 before
    // cid signs in and drop to 0 afterwards.
    EXPECT_EQ(server_.control("offline cid@kiv.test"), "ok 1");
    auto cid = signIn("cid@kiv.test", "cid-secret");
    auto stored = cid->waitForMsg(ZOLM_CS_OFFLINE_MESSAGE_ACK);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->from, "ann@kiv.test");
    EXPECT_EQ(stored->text, "while you were away");
    EXPECT_EQ(stored->rtf, "{\\rtf1 while you were away}");
    EXPECT_EQ(stored->back, 0x123456u);
    // The core asks for the deletion by itself.
    for (int i = 0; i < 100 && server_.control("offline cid@kiv.test") != "ok 0"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop above polls up to 100 times with 20 ms pauses, about two seconds in all, and gives
    // no verdict itself. This last query decides the test.
    EXPECT_EQ(server_.control("offline cid@kiv.test"), "ok 0");
}

TEST_F(E2eMessaging, StatusChangeReachesTheWatcher) {
    auto ann = signIn("ann@kiv.test", "ann-secret");
    auto bob = signIn("bob@kiv.test", "bob-secret");
    // Matches on the sender too, because ann also has the echo account in her list and a status
    // for it must not be taken for Bob's.
    auto online = ann->waitFor(
        [](const Event& e) { return e.msg == ZOLM_CS_USER_STATUS && e.from == "bob@kiv.test"; });
    ASSERT_TRUE(online);
    EXPECT_EQ(online->status, ZOLM_STATUS_ONLINE);

    ASSERT_GT(dovChangeStatus(bob->pcon(), ZOLM_STATUS_AWAY, "STATUS_AWAY", "lunch", "", 0x17), 0);
    // The wait above removed the online event from the queue, so this one cannot return it a
    // second time.
    auto away = ann->waitForMsg(ZOLM_CS_USER_STATUS);
    ASSERT_TRUE(away);
    EXPECT_EQ(away->status, ZOLM_STATUS_AWAY);
    EXPECT_EQ(away->text, "lunch");

    // Bob sends the online status combined with the invisible flag, while the watcher must be told
    // that he is offline.
    dovChangeStatus(bob->pcon(), ZOLM_STATUS_FLAG_INVISIBLE | ZOLM_STATUS_ONLINE,
                    "STATUS_INVISIBLE", nullptr, "", 0x17);
    auto hidden = ann->waitForMsg(ZOLM_CS_USER_STATUS);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->status, ZOLM_STATUS_OFFLINE);
}

TEST_F(E2eMessaging, DirectorySearchAndProfile) {
    auto ann = signIn("ann@kiv.test", "ann-secret");
    // Value initialization leaves every criterion that is not set here null or zero, so the search
    // goes by first name alone. "rob" has to find "Robert", which shows that case is ignored and a
    // part of the name is enough.
    TDovSearch byName{};
    byName.firstname = "rob";
    int seq = dovSearchRequest(ann->pcon(), &byName);
    auto found = ann->waitFor(
        [&](const Event& e) { return e.msg == ZOLM_CS_ANKETA_INFO && e.seq == uint32_t(seq); });
    ASSERT_TRUE(found);
    ASSERT_EQ(found->status, 1u);
    ASSERT_EQ(found->rows.size(), 1u);
    // Looks a value up by column name, since fields[i] names the cell rows[0][i]. An unknown name
    // yields "?", so the comparison fails with a readable value.
    auto column = [&](const std::string& name) {
        for (size_t i = 0; i < found->fields.size(); ++i)
            if (found->fields[i] == name) return found->rows[0][i];
        return std::string("?");
    };
    EXPECT_EQ(column("Username"), "bob");
    EXPECT_EQ(column("Domain"), "kiv.test");
    EXPECT_EQ(column("FirstName"), "Robert");
    EXPECT_EQ(column("Location"), "Testville");

    TDovSearch nobody{};
    nobody.user = "nobody";
    nobody.domain = "kiv.test";
    // A search without a hit is still answered, with a status other than 1. The test checks that
    // the answer comes as well as what it says.
    seq = dovSearchRequest(ann->pcon(), &nobody);
    auto none = ann->waitFor(
        [&](const Event& e) { return e.msg == ZOLM_CS_ANKETA_INFO && e.seq == uint32_t(seq); });
    ASSERT_TRUE(none);
    EXPECT_NE(none->status, 1u);
}

TEST_F(E2eMessaging, SmsMailAndWebSession) {
    auto ann = signIn("ann@kiv.test", "ann-secret");
    // The return value covers only the sending; the outcome arrives later as an event. Here 1
    // means accepted and 0 refused, the reverse of a message report, where 0 is success.
    EXPECT_EQ(dovSendSMS(ann->pcon(), 0, "+15550123", "on my way"), DOV_OK);
    auto sms = ann->waitForMsg(ZOLM_CS_SMS_ACK);
    ASSERT_TRUE(sms);
    EXPECT_EQ(sms->status, 1u);
    dovSendSMS(ann->pcon(), 0, "not a number", "x");
    auto refused = ann->waitForMsg(ZOLM_CS_SMS_ACK);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 0u);

    int seq = dovGetWEBSSession(ann->pcon());
    auto ticket = ann->waitForMsg(ZOLM_CS_GET_WEBS_SESSION_ACK);
    ASSERT_TRUE(ticket);
    // The wait matched by type alone, so the number is compared separately to tie the ticket to
    // this request.
    EXPECT_EQ(ticket->seq, uint32_t(seq));
    EXPECT_EQ(ticket->status, 1u);
    EXPECT_EQ(ticket->text.size(), 32u);

    // After the recipient and the sender, the rest of the line is the subject, spaces included.
    EXPECT_EQ(server_.control("mail ann@kiv.test boss@kiv.test Quarterly report"), "ok");
    auto mail = ann->waitForMsg(ZOLM_CS_NEW_MAIL);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->from, "boss@kiv.test");
    EXPECT_EQ(mail->text, "Quarterly report");
    // For mail notices the id field of Event holds the unread count, which is 1 after the first
    // letter.
    EXPECT_EQ(mail->id, 1u);
}

}  // namespace
