// Conversations against the stand-in: the real connection facade and packet
// processor deliver messages on the main thread; a small router plays the
// contact list's part and hands each one to its contact's conversation. The
// history files are then read back with the history library alone.
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <map>

#include "ConversationTestSupport.h"
#include "FacadeFixture.h"
#include "KivContactData.h"
#include "KivDataRoot.h"
#include "KivHistory.h"
#include "KivIncomingMessage.h"
#include "KivLanguage.h"
#include "KivMessageWindowContentController.h"
#include "KivPacketProcessor.h"
#include "KivRawPacket.h"
#include "KivSettings.h"
#include "KivSmilesSetController.h"
#include "KivTestWait.h"
#include "e2e_support.h"
#include "imhistory.h"

namespace {

using namespace std::chrono_literals;

// The raw literal leaves each backslash doubled, so the JSON parser turns "\\rtf1" into the single
// backslash that RTF needs. Cid is missing from Ann's contacts, which makes him the stranger of
// the test, and Bob's phone is what an SMS report is matched against.
const char* const kWorld = R"({
  "ping_period": 30, "reply_delay_ms": 50,
  "accounts": [
    {"login": "ann@kiv.test", "password": "ann-secret", "nickname": "Ann",
     "groups": [{"name": "Friends"}],
     "contacts": [{"email": "bob@kiv.test", "nick": "Bob", "group": 0, "phone": "79001234567"},
                  {"email": "echo@kiv.test", "nick": "Echo", "group": 0},
                  {"email": "rich@kiv.test", "nick": "Rich", "group": 0}],
     "offline": [{"from": "bob@kiv.test", "text": "Waited for you"},
                 {"from": "bob@kiv.test", "text": "Stored rich",
                  "rtf": "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0\\b Stored rich\\b0}",
                  "background": 15135999}]},
    {"login": "bob@kiv.test", "password": "bob-secret", "nickname": "Bob",
     "groups": [{"name": "Friends"}],
     "contacts": [{"email": "ann@kiv.test", "nick": "Ann", "group": 0}]},
    {"login": "cid@kiv.test", "password": "cid-secret", "nickname": "Cid",
     "groups": [{"name": "General"}]},
    {"login": "echo@kiv.test", "bot": "echo"},
    {"login": "rich@kiv.test", "bot": "rich"}
  ]})";

// One contact as the contact list keeps it: its record, history and
// conversation.
struct Contact {
    // Members are destroyed in reverse order, so the conversation goes before the history and the
    // record it was built from. Keep it declared last.
    KivContactData data;
    std::unique_ptr<KivHistory> history;
    std::unique_ptr<KivMessageWindowContentController> conversation;
};

// The fixture is both the processor's notification receiver and its facade. A packet goes from the
// server to the connection facade, through the callback to the processor, and comes back as a
// notification to postNotification, which picks the contact and calls its conversation. The test
// then waits on received_ and looks at the documents and files.
class ConversationStandIn : public FacadeFixture,
                            public KivNotificationReceiver,
                            public KivPacketProcessor::Facade {
  protected:
    // The initialisers rely on the declaration order: dir_ exists before root_ takes its path. The
    // account settings need root_, so they are made in the body.
    ConversationStandIn() : server_(kWorld, "events"), root_(dir_.path() + "/Vtq") {
        accountData_ = std::make_unique<KivSettings>(root_, KivSettings::accountFile(kAnn));
    }

    static constexpr const char* kAnn = "ann@kiv.test";

    // Creates the contact on the first call for an address. Later calls return the same one and
    // ignore the alias and phone, so the first caller decides both.
    Contact& contact(const QString& email, const QString& alias, const QString& phone = {}) {
        // A std::map does not move its nodes on insertion, so the references handed out here and
        // to the conversation stay valid when a stranger is added later.
        auto [it, added] = contacts_.try_emplace(email);
        Contact& c = it->second;
        if (added) {
            c.data.setEmail(email);
            c.data.setAlias(alias);
            if (!phone.isEmpty()) c.data.setPhones({phone}, false);
            c.history = std::make_unique<KivHistory>(root_, KivHistory::contactFile(kAnn, email));
            c.conversation = std::make_unique<KivMessageWindowContentController>(
                c.data, *c.history, smiles_, language_, *accountData_, KivMessagesSettings{});
            // This nick appears in the headers of outgoing entries, which the test checks as "Ann
            // (".
            c.conversation->updateUserNick("Ann");
        }
        return c;
    }

    // The contact list's part: find the contact by address, or by phone for
    // SMS reports; a sender not in the list gets a temporary contact.
    void postNotification(const KivNotification& n) override {
        // Other notifications of the sign-in and of the session are dropped here, so they do not
        // disturb the count.
        if (n.name != KivNotificationName::messageReceived) return;
        KivIncomingMessage m;
        const QString from = n.userInfo.value("email");
        // The flags are filled in before isSms() is asked, since its answer decides whether the
        // sender goes into the phone or the email field.
        m.flags = n.userInfo.value("flags").toUInt();
        m.text = n.userInfo.value("text");
        (m.isSms() ? m.phone : m.email) = from;
        m.rtf = n.userInfo.value("rtf").toUtf8();
        // A missing background defaults to 4294967295, which becomes -1 as an int and unpacks to
        // an invalid colour. It is parsed as unsigned because toInt() would fail on that number
        // and give 0, which is black.
        m.background =
            KivHistory::unpackColor(int(n.userInfo.value("background", "4294967295").toUInt()));
        m.date = QDateTime::fromString(n.userInfo.value("date"), Qt::RFC2822Date);
        // An SMS goes to each contact that holds exactly this phone string. If none does, nothing
        // is shown, but the message is still counted below.
        if (m.isSms()) {
            for (auto& [email, c] : contacts_)
                if (c.data.phonesAll().contains(from)) c.conversation->showIncoming(m, true);
        } else {
            // The address doubles as the alias of a temporary contact. Cid's conversation comes
            // into being this way.
            Contact& c = contacts_.count(from) ? contacts_.at(from) : contact(from, from);
            c.conversation->showIncoming(m, true);
        }
        // Counting comes after the display, so a test released by waitForMessages finds the text
        // already in the document. Typing notices are left out because they add no entry.
        if (!(m.flags & KivMessageWindowContentController::kFlagTyping)) ++received_;
    }
    // Fixed answers for the rest of the processor's facade; the tests do not look at these calls.
    void setPingPeriod(unsigned) override {}
    bool showErrorMessage(int) override { return true; }
    bool hasRequestWithId(int) override { return false; }
    void webSessionReply(int, const std::optional<QString>&) override {}

    // The handler is set before the sign-in because the offline messages come with it. Contacts
    // should exist by then too, or Bob would be added as a temporary contact without his phone. A
    // failed assertion leaves only this helper, not the calling test.
    void signInAsAnn() {
        makeFacade(server_.port());
        processor_ = std::make_unique<KivPacketProcessor>(*this, *this);
        facade_->setHandler(&KivPacketProcessor::callback, processor_.get());
        ASSERT_EQ(signIn(kAnn, "ann-secret"), DOV_OK);
    }

    // Sends over the connection, then adds the outgoing entry (direction 1) and stores it, as the
    // sender's own side must do that itself. The contact has to exist already, since at() throws
    // otherwise.
    void send(const QString& to, const QString& text) {
        ASSERT_GE(facade_->sendMessage(text, to, {}, QColor(), false, nullptr, 0), 0);
        contacts_.at(to).conversation->updateHistory(text, nullptr, 0, 1, {}, {}, true);
    }

    // The count is the total since the fixture was made, not the number of new messages, so
    // successive waits in a test use rising numbers.
    bool waitForMessages(int count) {
        return kivtest::waitUntil([&] { return received_ >= count; }, 15s);
    }

    // The records of a contact's history file, read with the library alone.
    std::vector<std::tuple<int, std::string, std::string, int>> stored(const QString& email) {
        // Each record becomes its direction, its text, the word "rtf" if it has rich text, and its
        // 0x80 flag. The file is opened with a handle of its own, so the result does not depend on
        // the KivHistory object under test.
        const QString path = root_.path(KivHistory::contactFile(kAnn, email));
        TImHistory* history = dovOpenHistory(path.toUtf8().constData());
        EXPECT_NE(history, nullptr) << path.toStdString();
        if (!history) return {};
        TImMessage* records = nullptr;
        const int read = dovReadAllFromHistory(history, &records);
        std::vector<std::tuple<int, std::string, std::string, int>> out;
        // A negative count from a failed read skips the loop. A null text becomes an empty string,
        // because std::string cannot be built from null, so the two look the same in the result.
        for (int i = 0; i < read; ++i)
            out.emplace_back(int(records[i].dir), records[i].text ? records[i].text : "",
                             records[i].rtf ? "rtf" : "", records[i].flags & 0x80);
        // The strings have been copied into out by now, so the library's array can go. The count
        // is clamped because a failed read may be negative.
        dovFreeHistoryMessages(records, std::max(read, 0));
        dovCloseHistory(history);
        return out;
    }

    // Declared first and so destroyed last: the directory is removed after the histories and
    // settings that keep files in it are gone.
    QTemporaryDir dir_;
    e2e::DevServer server_;
    KivDataRoot root_;
    KivSmilesSetController smiles_;
    KivLanguage language_{"english"};
    std::unique_ptr<KivSettings> accountData_;
    // Declared after the smileys, the language and the account settings that the conversations are
    // built with, so the conversations are destroyed before them.
    std::map<QString, Contact> contacts_;
    std::unique_ptr<KivPacketProcessor> processor_;
    int received_ = 0;
};

// One long session, since each step adds to the total that the next wait expects: two offline
// messages, then the echo, the rich answer, the stranger and the SMS report make six.
TEST_F(ConversationStandIn, MessagesAreShownAndEachOneIsStoredOnce) {
    contact("bob@kiv.test", "Bob", "79001234567");
    contact("echo@kiv.test", "Echo");
    contact("rich@kiv.test", "Rich");
    signInAsAnn();
    // The two offline messages arrive with the sign-in.
    ASSERT_TRUE(waitForMessages(2));

    send("echo@kiv.test", "hello echo");
    ASSERT_TRUE(waitForMessages(3));
    send("rich@kiv.test", "hi rich");
    ASSERT_TRUE(waitForMessages(4));
    // The server sends this on Cid's behalf, and no contact was made for him above, so the router
    // has to create one.
    ASSERT_EQ(server_.control("send cid@kiv.test ann@kiv.test I am a stranger"), "ok");
    ASSERT_TRUE(waitForMessages(5));
    // The sender field holds a phone number instead of an address. It equals the one given to
    // Bob's contact, which is how the report finds his conversation.
    const auto report = kivtest::RawBody()
                            .u32(77)
                            .u32(KivMessageWindowContentController::kFlagSmsReport)
                            .lps("79001234567")
                            .lps16("SMS delivered");
    ASSERT_EQ(server_.control(kivtest::rawCommand(kAnn, ZOLM_CS_MESSAGE_ACK, 5, report)), "ok");
    ASSERT_TRUE(waitForMessages(6));

    const QStringList echo =
        kivtest::describe(*contacts_.at("echo@kiv.test").conversation->conversationDocument())
            .split('\n');
    // An entry takes three lines: header, body and an empty one. Two entries give six, with
    // headers at 0 and 3 and bodies at 1 and 4.
    ASSERT_EQ(echo.size(), 6);
    EXPECT_TRUE(echo[0].startsWith("Ann ("));
    EXPECT_EQ(echo[1], "hello echo");
    EXPECT_TRUE(echo[3].startsWith("Echo ("));
    EXPECT_EQ(echo[4], "hello echo");

    auto& rich = *contacts_.at("rich@kiv.test").conversation;
    const QStringList richLines = kivtest::describe(*rich.conversationDocument()).split('\n');
    // Index 4 is the body of the second entry, the bot's answer. A smiley picture is described by
    // its file name in brackets.
    EXPECT_EQ(richLines[4], "Nice to hear from you [angel_a.gif] You said: hi rich");
    // Red sits in the low byte, so 0x00E6F5FF is red 255, green 245 and blue 230. The last
    // coloured message sets the background of the view.
    EXPECT_EQ(rich.conversationBackground(), KivHistory::unpackColor(0x00E6F5FF));

    const QStringList bob =
        kivtest::describe(*contacts_.at("bob@kiv.test").conversation->conversationDocument())
            .split('\n');
    EXPECT_EQ(bob[1], "Waited for you");
    EXPECT_EQ(bob[4], "Stored rich");
    // Two offline entries fill indexes 0 to 5, so the report's header is at 6 and its text at 7.
    EXPECT_TRUE(bob[6].startsWith("SMS delivery (")) << bob.join('|').toStdString();
    EXPECT_EQ(bob[7], "SMS delivered");

    EXPECT_EQ(kivtest::describe(*contacts_.at("cid@kiv.test").conversation->conversationDocument())
                  .split('\n')[1],
              "I am a stranger");

    using Record = std::tuple<int, std::string, std::string, int>;
    // The echo repeats the rich-text flag the facade sends, with no rich text
    // behind it: the plain text is stored.
    EXPECT_EQ(stored("echo@kiv.test"),
              (std::vector<Record>{{1, "hello echo", "", 0}, {0, "hello echo", "", 0x80}}));
    // The answer's text is empty because a message with rich text is stored as RTF alone.
    EXPECT_EQ(stored("rich@kiv.test"),
              (std::vector<Record>{{1, "hi rich", "", 0}, {0, "", "rtf", 0x80}}));
    // The report is shown in Bob's conversation but has no record here, although the router asked
    // for it to be stored.
    EXPECT_EQ(stored("bob@kiv.test"),
              (std::vector<Record>{{0, "Waited for you", "", 0}, {0, "", "rtf", 0x80}}));
    EXPECT_EQ(stored("cid@kiv.test"), (std::vector<Record>{{0, "I am a stranger", "", 0}}));

    // The rich answer reads back with its background and its smiley tag.
    const auto richStored = contacts_.at("rich@kiv.test").history->readAllMessages();
    // The first record is the message sent to the bot and the second is its answer.
    ASSERT_EQ(richStored.size(), 2);
    EXPECT_EQ(richStored[1].bgColor, KivHistory::unpackColor(0x00E6F5FF));
    EXPECT_TRUE(
        richStored[1].rtf().toPlainText().contains("<SMILE>id=200 alt=':Ангелочек:'</SMILE>"));
}

}  // namespace
