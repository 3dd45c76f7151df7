// Two clients chatting through the stand-in: messages with their delivery
// reports, a withheld report and its resend link, multicast, SMS, typing
// notices and wake-ups. echo@ repeats what it gets (wake-ups too) after a
// typing notice.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "ChatClient.h"
#include "ConversationTestSupport.h"
#include "KivDataRoot.h"
#include "KivTestWait.h"
#include "e2e_support.h"
#include "improto.h"

namespace {

using namespace std::chrono_literals;
using kivtest::ChatClient;

// Signs two chat clients in to a local server that holds these accounts, drives their conversation
// controllers as a user would and watches what appears in the views. A test signs in first, then
// fetches its conversations by address, enters text, presses the send button and waits, because
// answers arrive from the server later. Beside the views, the tests look at the count of waiting
// messages, the stored history, the server's log and the controllers' signals.
const char* const kWorld = R"({
  "ping_period": 30, "reply_delay_ms": 50,
  "accounts": [
    {"login": "ann@kiv.test", "password": "ann-secret", "nickname": "Ann",
     "groups": [{"name": "Friends"}],
     "contacts": [{"email": "bob@kiv.test", "nick": "Bob", "group": 0},
                  {"email": "echo@kiv.test", "nick": "Echo", "group": 0},
                  {"email": "rich@kiv.test", "nick": "Rich", "group": 0}]},
    {"login": "bob@kiv.test", "password": "bob-secret", "nickname": "Bob",
     "groups": [{"name": "Friends"}],
     "contacts": [{"email": "ann@kiv.test", "nick": "Ann", "group": 0}]},
    {"login": "echo@kiv.test", "bot": "echo"},
    {"login": "rich@kiv.test", "bot": "rich"}
  ]})";

// The test framework creates a new fixture for each test, so every test starts with its own
// server, an empty data folder and freshly made clients.
class SendingStandIn : public ::testing::Test {
  protected:
    SendingStandIn()
        : server_(kWorld, "events"),
          root_(dir_.path() + "/Vtq"),
          ann_(root_, "ann@kiv.test", "Ann"),
          bob_(root_, "bob@kiv.test", "Bob") {}

    // This runs before the members are destroyed, so the shutdown happens while the clients, the
    // server and the folder still exist.
    void TearDown() override { dovShutdown(); }

    // ASSERT_EQ returns from the function it stands in, so this helper has to return void.
    void signInBoth() {
        ASSERT_EQ(ann_.signIn(server_.port(), "ann-secret"), DOV_OK);
        ASSERT_EQ(bob_.signIn(server_.port(), "bob-secret"), DOV_OK);
    }

    // Adds to the end of the input instead of replacing it, so calls with h, i and ! build up hi!.
    // The document is edited directly, so the controller is told of the change by hand.
    static void type(KivMessageWindowContentController& conversation, const QString& text) {
        QTextCursor end(conversation.inputDocument());
        end.movePosition(QTextCursor::End);
        end.insertText(text);
        conversation.textDidChange();
    }

    static QString shown(KivMessageWindowContentController& conversation) {
        return kivtest::describe(*conversation.conversationDocument());
    }

    // Counts the text in the whole view, including what stood there before the call. So times is
    // the total wanted, not the number of new appearances.
    static bool waitToShow(KivMessageWindowContentController& conversation, const QString& text,
                           int times = 1) {
        return kivtest::waitUntil([&] { return shown(conversation).count(text) >= times; }, 15s);
    }

    // Members are built in this order and destroyed in reverse. The folder must exist before root_
    // takes its path, and the clients, which use root_, must come after it and go first.
    QTemporaryDir dir_;
    e2e::DevServer server_;
    KivDataRoot root_;
    ChatClient ann_;
    ChatClient bob_;
};

TEST_F(SendingStandIn, MessageEachWayIsDeliveredAndReported) {
    signInBoth();
    auto& annToBob = ann_.conversation("bob@kiv.test");
    auto& bobToAnn = bob_.conversation("ann@kiv.test");
    ann_.facade().setPingPeriod(1);

    type(annToBob, "hello bob");
    annToBob.buttonSendPressed();
    EXPECT_TRUE(annToBob.inputDocument()->isEmpty());
    // Read straight after the press, before any waiting, because the report brings the count back
    // to 0.
    EXPECT_EQ(annToBob.waitingMessages(), 1);
    ASSERT_TRUE(waitToShow(bobToAnn, "hello bob"));
    type(bobToAnn, "hello ann");
    bobToAnn.buttonSendPressed();
    ASSERT_TRUE(waitToShow(annToBob, "hello ann"));

    // The report came: the wait ends without a notice.
    ASSERT_TRUE(kivtest::waitUntil([&] { return annToBob.waitingMessages() == 0; }, 5s));
    // A count of 0 does not prove delivery by itself: the notice about a lost message ends the
    // wait too, so the view has to be checked as well.
    EXPECT_FALSE(shown(annToBob).contains("was not delivered")) << shown(annToBob).toStdString();
    const QStringList lines = shown(annToBob).split('\n');
    // The first line is a heading with the sender's nickname; the message text starts on the line
    // below.
    EXPECT_TRUE(lines[0].startsWith("Ann (")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "hello bob");

    // What was sent is stored as rich text with the sent flag.
    const auto stored = KivHistory(root_, KivHistory::contactFile("ann@kiv.test", "bob@kiv.test"))
                            .readAllMessages();
    // Bob's answer may be in the history as well, so only a minimum is required and the first
    // record, the sent one, is examined.
    ASSERT_GE(stored.size(), 1);
    EXPECT_EQ(stored[0].dir, 1);
    EXPECT_EQ(stored[0].flags, KivMessageWindowContentController::kFlagRtf);
    // The stored text ends with a newline that was not typed.
    EXPECT_EQ(stored[0].rtf().toPlainText(), "hello bob\n");
}

TEST_F(SendingStandIn, WithheldReportOffersResendThatWorks) {
    signInBoth();
    auto& echo = ann_.conversation("echo@kiv.test");
    ann_.facade().setPingPeriod(1);
    // The 1 limits this to a single report, so the message sent again later does get its own.
    ASSERT_EQ(server_.control("withhold ann@kiv.test 1"), "ok");

    type(echo, "lost report");
    echo.buttonSendPressed();
    ASSERT_TRUE(waitToShow(echo, "was not delivered")) << shown(echo).toStdString();
    // The notice ends the wait, so the lost message no longer counts as waiting.
    EXPECT_EQ(echo.waitingMessages(), 0);
    const QString text = shown(echo);
    const int link = text.lastIndexOf("Send again");
    ASSERT_GE(link, 0) << text.toStdString();
    EXPECT_TRUE(text.mid(text.lastIndexOf("was not delivered")).contains("lost report"));

    // Any other place in the view is no resend link.
    EXPECT_FALSE(echo.clickedOnLink(0));
    // The index in the shown text serves as a position in the document, and adding 2 lands inside
    // the link's words instead of on their edge.
    EXPECT_TRUE(echo.clickedOnLink(link + 2));
    // Sending again makes the message wait for a report like a new one.
    EXPECT_EQ(echo.waitingMessages(), 1);
    // Sent twice, echoed twice; the second one is reported.
    ASSERT_TRUE(waitToShow(echo, "lost report", 5));
    ASSERT_TRUE(kivtest::waitUntil([&] { return echo.waitingMessages() == 0; }, 5s));
    EXPECT_EQ(shown(echo).count("was not delivered"), 1);
    // The used link is grey text now: a second click does nothing.
    EXPECT_FALSE(echo.clickedOnLink(link + 2));
}

TEST_F(SendingStandIn, RefusalIsShownAndLengthIsLimited) {
    signInBoth();
    auto& nobody = ann_.conversation("nobody@kiv.test");
    ann_.facade().setPingPeriod(1);
    type(nobody, "anyone there?");
    nobody.buttonSendPressed();
    ASSERT_TRUE(waitToShow(nobody, "Not delivered: there is no such user."));
    // A refusal also ends the wait, so the notice about a missing report must not follow it.
    ASSERT_TRUE(kivtest::waitUntil([&] { return nobody.waitingMessages() == 0; }, 5s));
    EXPECT_FALSE(shown(nobody).contains("was not delivered"));

    auto& echo = ann_.conversation("echo@kiv.test");
    QSignalSpy alerts(&echo, &KivMessageWindowContentController::alertWanted);
    // One character over the limit brings an alert and leaves the text in the input, so the user
    // can shorten it.
    type(echo, QString(KivMessageWindowContentController::kMaxMessageLength + 1, u'x'));
    echo.buttonSendPressed();
    EXPECT_EQ(alerts.count(), 1);
    EXPECT_FALSE(echo.inputDocument()->isEmpty());
    // This replaces the overlong text, where type would add to it. A message of exactly the limit
    // goes out, and the alert count stays at 1.
    echo.setImWindowText(QString(KivMessageWindowContentController::kMaxMessageLength, u'y'));
    echo.buttonSendPressed();
    EXPECT_EQ(alerts.count(), 1);
    EXPECT_TRUE(echo.inputDocument()->isEmpty());
}

TEST_F(SendingStandIn, MulticastReachesEveryTickedContactUntracked) {
    signInBoth();
    auto& annToBob = ann_.conversation("bob@kiv.test");
    auto& echo = ann_.conversation("echo@kiv.test");
    auto& rich = ann_.conversation("rich@kiv.test");
    auto& bobToAnn = bob_.conversation("ann@kiv.test");

    QSignalSpy alerts(&annToBob, &KivMessageWindowContentController::alertWanted);
    annToBob.setMulticast(true);
    type(annToBob, "to all of you");
    annToBob.buttonSendPressed();
    // Without a recipient nothing is sent, and the text stays in the input for the second press
    // below.
    EXPECT_EQ(alerts.count(), 1) << "no recipient ticked";
    EXPECT_FALSE(annToBob.inputDocument()->isEmpty());

    annToBob.setMulticastRecipients({"bob@kiv.test", "echo@kiv.test", "rich@kiv.test"});
    annToBob.buttonSendPressed();
    // Multicast messages are not tracked, so none waits for a report.
    EXPECT_EQ(annToBob.waitingMessages(), 0);
    EXPECT_TRUE(waitToShow(bobToAnn, "to all of you"));
    EXPECT_TRUE(waitToShow(echo, "to all of you"));
    // This prefix is added by the contact's answer, so it proves that the message made the whole
    // trip and was not just shown locally.
    EXPECT_TRUE(waitToShow(rich, "You said: to all of you"));
}

TEST_F(SendingStandIn, SmsGoesToTheChosenPhoneAndIsStored) {
    signInBoth();
    // The second number is too short to be a phone; it is there for the refusal further down.
    auto& sms = ann_.conversation("bob@kiv.test", {"79001234567", "12"});
    sms.selectTextSmsTab(true);
    sms.smsPage().setText("call me");
    sms.smsTextDidChange();
    sms.buttonSendPressed();
    EXPECT_TRUE(sms.smsPage().text().isEmpty());
    EXPECT_TRUE(shown(sms).contains("SMS to +79001234567")) << shown(sms).toStdString();
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return QString::fromStdString(server_.log()).contains("SMS accepted"); }, 5s));

    // Entry 1 is the short number, as the list counts from 0.
    sms.comboBoxSelectionDidChange(1);
    sms.smsPage().setText("bad number");
    sms.buttonSendPressed();
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return QString::fromStdString(server_.log()).contains("SMS refused"); }, 5s));

    const auto stored = KivHistory(root_, KivHistory::contactFile("ann@kiv.test", "bob@kiv.test"))
                            .readAllMessages();
    // The refused message is stored too, which makes two records.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].text, "call me");
    // The view shows the number with a plus sign, while the history keeps it without one.
    EXPECT_EQ(stored[0].phone, "79001234567");
    EXPECT_EQ(stored[0].flags, KivMessageWindowContentController::kFlagSms);
}

TEST_F(SendingStandIn, TypingNoticesTravelBothWaysThrottled) {
    signInBoth();
    auto& annToBob = ann_.conversation("bob@kiv.test");
    auto& bobToAnn = bob_.conversation("ann@kiv.test");
    auto& echo = ann_.conversation("echo@kiv.test");

    QSignalSpy notices(&annToBob, &KivMessageWindowContentController::writeNotifyWanted);
    type(annToBob, "h");
    type(annToBob, "i");
    type(annToBob, "!");
    // Three changes in quick succession give one notice, not three.
    EXPECT_EQ(notices.count(), 1);
    // This has to be seen before the message is sent, because its arrival takes the indicator
    // away.
    ASSERT_TRUE(kivtest::waitUntil([&] { return bobToAnn.isTypingIndicatorShown(); }, 5s));
    // The message itself clears the indicator.
    annToBob.buttonSendPressed();
    ASSERT_TRUE(waitToShow(bobToAnn, "hi!"));
    EXPECT_FALSE(bobToAnn.isTypingIndicatorShown());

    // echo announces its answer with a typing notice.
    QSignalSpy shownTyping(&echo, &KivMessageWindowContentController::typingIndicatorChanged);
    type(echo, "ping");
    echo.buttonSendPressed();
    // The first ping is the sent message and the second is the answer.
    ASSERT_TRUE(waitToShow(echo, "ping", 2));
    ASSERT_GE(shownTyping.count(), 1);
    EXPECT_TRUE(shownTyping.first().first().toBool());
}

TEST_F(SendingStandIn, WakeUpsTravelBothWaysAndAreLimited) {
    signInBoth();
    auto& annToBob = ann_.conversation("bob@kiv.test");
    auto& bobToAnn = bob_.conversation("ann@kiv.test");
    QSignalSpy shakes(&bobToAnn, &KivMessageWindowContentController::alarmWanted);

    // The time is handed in, so the limit can be tested without waiting for a real minute.
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_TRUE(annToBob.buttonWakeupPressed(now));
    EXPECT_TRUE(annToBob.buzz());
    // One second after the first is too soon: the press returns false and leaves a line in the
    // view in place of a wake-up.
    EXPECT_FALSE(annToBob.buttonWakeupPressed(now.addSecs(1)));
    EXPECT_TRUE(shown(annToBob).contains("You sent a wake-up."));
    EXPECT_TRUE(shown(annToBob).contains("Wait a minute before the next wake-up."));

    ASSERT_TRUE(waitToShow(bobToAnn, "The contact sent you a wake-up!"));
    EXPECT_EQ(shakes.count(), 1);
    EXPECT_TRUE(bobToAnn.takeBuzz());
    // takeBuzz clears the mark as it reads it, so a second call finds nothing.
    EXPECT_FALSE(bobToAnn.takeBuzz());

    // A hidden conversation blinks its tab instead; the mark waits for it.
    bobToAnn.setHidden(true);
    QSignalSpy blinks(&bobToAnn, &KivMessageWindowContentController::wakeupBlinkWanted);
    // An hour later by the handed-in time, so the limit has passed.
    EXPECT_TRUE(annToBob.buttonWakeupPressed(now.addSecs(3600)));
    // The first wake-up is still in the view, so the second is seen by a total of 2.
    ASSERT_TRUE(waitToShow(bobToAnn, "The contact sent you a wake-up!", 2));
    EXPECT_EQ(blinks.count(), 1);
    // Still the one from before: a hidden conversation blinks and does not shake.
    EXPECT_EQ(shakes.count(), 1);
    // buzz only looks, so the mark is left for whoever takes it later.
    EXPECT_TRUE(bobToAnn.buzz());
}

}  // namespace
