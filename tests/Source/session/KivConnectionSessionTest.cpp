// The facade against the local stand-in: signing in, status changes another
// client sees, requests resolved by sequence number, and signed-in pages.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "FacadeFixture.h"
#include "KivTestWait.h"
#include "e2e_support.h"

namespace {

using namespace std::chrono_literals;

// Each test gets its own server along with its fixture object, so the signed-in users and
// undelivered messages of one test do not reach the next.
class FacadeSession : public FacadeFixture {
  protected:
    e2e::DevServer server_;
};

// Both signals and the callback write to one list, which makes their relative order testable. A
// listener may rely on the timers being on before the callback, and on the callback coming before
// connectFinished.
TEST_F(FacadeSession, SignInDeliversTheOutcomeInOrder) {
    KivConnection& facade = makeFacade(server_.port());
    std::vector<std::string> steps;
    QObject::connect(&facade, &KivConnection::timersSwitched,
                     [&](bool on) { steps.push_back(on ? "timers on" : "timers off"); });
    QObject::connect(&facade, &KivConnection::connectFinished,
                     [&](int result) { steps.push_back("finished " + std::to_string(result)); });
    std::optional<int> result;
    ASSERT_EQ(facade.connect("ann@kiv.test", "ann-secret", 1, {}, {},
                             [&](int r) {
                                 // The session already counts as up inside the callback, so a
                                 // caller may start operations from there.
                                 EXPECT_TRUE(facade.connected());
                                 steps.push_back("done");
                                 result = r;
                             }),
              DOV_OK);
    // No event has been processed since connect returned, so the sign-in has to be pending
    // whatever the server's speed.
    EXPECT_TRUE(facade.connecting());
    EXPECT_FALSE(facade.connected());
    ASSERT_TRUE(kivtest::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, DOV_OK);
    // DOV_OK is 0, hence "finished 0". The wait ends on a value set in the callback, yet the later
    // signal is already in the list when the wait returns.
    EXPECT_EQ(steps, (std::vector<std::string>{"timers on", "done", "finished 0"}));
    EXPECT_TRUE(facade.checker().running());
    // The session's first packets reach the handler, never ahead of the news
    // that the session is up.
    auto list = waitForEvent(ZOLM_CS_CONTACT_LIST);
    ASSERT_TRUE(list);
    // The flag was noted when the event was handled, so it tells the state at that moment and not
    // the state now.
    EXPECT_TRUE(list->connected);

    // Signing in again first ends the running session.
    steps.clear();
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK);
    // This sign-in passes no callback that writes "done", so only the signals appear. "timers off"
    // comes from the old session and has to precede the start of the new one.
    EXPECT_EQ(steps, (std::vector<std::string>{"timers off", "timers on", "finished 0"}));

    EXPECT_EQ(facade.disconnect(), DOV_OK);
    EXPECT_FALSE(facade.connected());
    EXPECT_FALSE(facade.checker().running());
    // Signing out without a session is no error, so callers need not check first.
    EXPECT_EQ(facade.disconnect(), DOV_OK);
}

TEST_F(FacadeSession, WrongPasswordIsTheCoreResult) {
    makeFacade(server_.port());
    EXPECT_EQ(signIn("ann@kiv.test", "guess"), DOV_LOGIN_REJECT);
    EXPECT_FALSE(facade_->connected());
    // The rejected password must not turn up in the server's log.
    EXPECT_EQ(server_.log().find("guess"), std::string::npos);
}

// The facade is built by hand because the port in its settings is 0: the server's address can come
// only from the broker. The services are pointers to fixture members, which outlive this local
// facade.
TEST_F(FacadeSession, BrokerNamesTheServer) {
    KivConnectionConfig settings = config(0, 10);
    settings.brokerHost = "127.0.0.1";
    settings.brokerPort = server_.brokerPort();
    KivConnectionServices services;
    services.center = &center_;
    services.alerts = &presenter_;
    services.text = [](int n) { return QString::number(n); };
    KivConnection facade(settings, services);
    std::optional<int> result;
    ASSERT_EQ(facade.connect("ann@kiv.test", "ann-secret", 1, {}, {}, [&](int r) { result = r; }),
              DOV_OK);
    ASSERT_TRUE(kivtest::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, DOV_OK);
    EXPECT_EQ(server_.control("who"), "ok ann@kiv.test");
}

// Bob signs in first so that he is there to receive ann's first status. Each wait names both
// status and title, so an earlier event cannot satisfy a later check.
TEST_F(FacadeSession, StatusChangesReachAnotherClient) {
    e2e::Client bob("127.0.0.1", server_.port());
    ASSERT_EQ(bob.login("bob@kiv.test", "bob-secret"), DOV_OK);
    makeFacade(server_.port());
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret", 1), DOV_OK);
    auto from = [&](uint32_t status, const std::string& title) {
        return bob.waitFor([&](const e2e::Event& e) {
            return e.msg == ZOLM_CS_USER_STATUS && e.from == "ann@kiv.test" && e.status == status &&
                   e.text == title;
        });
    };
    EXPECT_TRUE(from(1, "#351"));

    // During a session success is zero or more, not exactly DOV_OK, so the result is compared with
    // "at least 0".
    EXPECT_GE(facade_->changeStatus(2), 0);
    EXPECT_TRUE(from(2, "#352"));
    EXPECT_GE(facade_->changeStatus(5, "Meeting"), 0);
    // Status 5 reaches the other client as 4; the title is what carries the difference.
    EXPECT_TRUE(from(4, "Meeting"));
    // A user-defined status has no title of its own: the server gets none.
    EXPECT_GE(facade_->changeStatus(13), 0);
    // The missing title shows up at bob's side as a single space. The number is 4 again, so only
    // this text separates the event from "Meeting" above.
    EXPECT_TRUE(from(4, " "));

    facade_->disconnect();
    // Signing out is seen as status 0 with an empty title.
    EXPECT_TRUE(from(0, ""));
}

// Each operation files a request under the sequence number it was sent with, and the server's
// answer repeats that number. The test follows the path of a real handler: take seq from the
// event, look up the request, use its fields, then delete it.
TEST_F(FacadeSession, RequestsAreResolvedBySequenceNumber) {
    e2e::Client bob("127.0.0.1", server_.port());
    ASSERT_EQ(bob.login("bob@kiv.test", "bob-secret"), DOV_OK);
    KivConnection& facade = makeFacade(server_.port());
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK);
    // Serves only as an identity to look requests up by; nothing is called on it.
    QObject asker;

    ASSERT_EQ(facade.sendMessage("one", "bob@kiv.test", "{\\rtf1 one}", QColor(Qt::red), false,
                                 &asker, 7),
              DOV_OK);
    ASSERT_EQ(facade.sendMessage("two", "bob@kiv.test", "{\\rtf1 two}", {}, false, &asker, 8),
              DOV_OK);
    ASSERT_EQ(facade.addGroup("Work", 2, &asker), DOV_OK);
    EXPECT_EQ(facade.requests().size(), 3u);

    std::vector<int> numbers;
    // The two reports are not tied to an order. The caller's numbers are collected from whichever
    // request each report names and sorted before the comparison.
    for (int i = 0; i < 2; ++i) {
        auto report = waitForEvent(ZOLM_CS_MESSAGE_STATUS);
        ASSERT_TRUE(report);
        KivRequestRef request = facade.requests().getRequestWithId(static_cast<int>(report->seq));
        ASSERT_TRUE(request);
        EXPECT_EQ(request->requestType, RequestMessage);
        EXPECT_EQ(request->object, &asker);
        EXPECT_EQ(request->strParam1, "bob@kiv.test");
        // The same entry can be found from the asking side, by object, type and id, without
        // knowing the sequence number.
        EXPECT_EQ(facade.requests().getRequest(&asker, RequestMessage, request->reqId), request);
        numbers.push_back(request->intParam1);
        // Looking a request up does not remove it. Without this call, and the one for the group
        // below, the final count would not come down from 3 to 0.
        facade.requests().delRequest(request);
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{7, 8}));

    // A new group is acknowledged by the same message as a new contact, so only the stored request
    // type tells the two apart.
    auto added = waitForEvent(ZOLM_CS_ADD_CONTACT_ACK);
    ASSERT_TRUE(added);
    KivRequestRef group = facade.requests().getRequestWithId(static_cast<int>(added->seq));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->requestType, RequestAddGroup);
    EXPECT_EQ(group->strParam1, "Work");
    facade.requests().delRequest(group);
    EXPECT_EQ(facade.requests().size(), 0u);

    // What bob received is the message as sent.
    EXPECT_TRUE(bob.waitFor([](const e2e::Event& e) {
        // The message was sent in red, and red sits in the low byte, hence 0x0000FF.
        return e.msg == ZOLM_CS_MESSAGE_ACK && e.text == "one" && e.back == 0x0000FFu;
    }));
}

// Pairs a way of sending with the exact flags the receiver sees. The name is the test's suffix and
// has to be unique within the table.
struct MessageKindRow {
    const char* name;
    std::function<int(KivConnection&)> send;
    uint32_t flags;  // as bob receives them
};

class MessageKinds : public FacadeSession, public ::testing::WithParamInterface<MessageKindRow> {};

TEST_P(MessageKinds, ArriveWithTheirFlags) {
    e2e::Client bob("127.0.0.1", server_.port());
    ASSERT_EQ(bob.login("bob@kiv.test", "bob-secret"), DOV_OK);
    KivConnection& facade = makeFacade(server_.port());
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK);
    // As with status changes, success is any number from 0 up, so a comparison with DOV_OK would
    // be too strict.
    ASSERT_GE(GetParam().send(facade), 0);
    // Matches on the sender alone, which is enough because ann sends a single message in each of
    // these tests. Filtering on the flags here would turn a wrong flag into a timeout with no
    // value to show.
    auto received = bob.waitFor([](const e2e::Event& e) {
        return e.msg == ZOLM_CS_MESSAGE_ACK && e.from == "ann@kiv.test";
    });
    ASSERT_TRUE(received);
    // Compared for equality, so a flag too many fails as well as one that is missing.
    EXPECT_EQ(received->flags, GetParam().flags);
}

// The multicast flag depends on the number of addresses and not on the argument alone: both
// multicast rows pass true, but only the one with two addresses arrives with the flag. The wake-up
// carries the RTF flag too, while typing and authorization messages do not.
INSTANTIATE_TEST_SUITE_P(
    Sends, MessageKinds,
    ::testing::Values(
        MessageKindRow{"message",
                       [](KivConnection& c) {
                           return c.sendMessage("hi", "bob@kiv.test", "{\\rtf1 hi}", {}, false,
                                                nullptr, 1);
                       },
                       ZOLM_MSG_RTF},
        // A multicast to one address is an ordinary message.
        MessageKindRow{"multicastToOne",
                       [](KivConnection& c) {
                           return c.sendMessage("hi", "bob@kiv.test", "{\\rtf1 hi}", {}, true,
                                                nullptr, 1);
                       },
                       ZOLM_MSG_RTF},
        MessageKindRow{"multicastToTwo",
                       [](KivConnection& c) {
                           return c.sendMessage("hi", "bob@kiv.test,echo@kiv.test", "{\\rtf1 hi}",
                                                {}, true, nullptr, 1);
                       },
                       ZOLM_MSG_RTF | ZOLM_MSG_MULTICAST},
        MessageKindRow{"authorization",
                       [](KivConnection& c) { return c.sendAuthMessage("let me", "bob@kiv.test"); },
                       ZOLM_MSG_AUTHORIZE},
        MessageKindRow{"typing", [](KivConnection& c) { return c.writeNotify("bob@kiv.test"); },
                       ZOLM_MSG_TYPING},
        MessageKindRow{"wakeup", [](KivConnection& c) { return c.wakeup("bob@kiv.test"); },
                       ZOLM_MSG_WAKEUP | ZOLM_MSG_RTF},
        MessageKindRow{"spamReport",
                       [](KivConnection& c) {
                           return c.reportSpam("spam", "bob@kiv.test", "{\\rtf1 spam}", {},
                                               nullptr);
                       },
                       0x10000 | ZOLM_MSG_RTF}),
    [](const auto& info) { return std::string(info.param.name); });

// A multicast makes one request for the whole list, not one for each address. A handler that reads
// strParam1 therefore has to expect a comma-separated string.
TEST_F(FacadeSession, MulticastRequestKeepsTheDestinationAsGiven) {
    KivConnection& facade = makeFacade(server_.port());
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK);
    QObject asker;
    ASSERT_EQ(
        facade.sendMessage("hi", "bob@kiv.test,echo@kiv.test", "{\\rtf1 hi}", {}, true, &asker, 9),
        DOV_OK);
    auto report = waitForEvent(ZOLM_CS_MESSAGE_STATUS);
    ASSERT_TRUE(report);
    KivRequestRef request = facade.requests().getRequestWithId(static_cast<int>(report->seq));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->strParam1, "bob@kiv.test,echo@kiv.test");
    EXPECT_EQ(request->intParam1, 9);
}

TEST_F(FacadeSession, SmsIsAcceptedWithZero) {
    KivConnection& facade = makeFacade(server_.port());
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK);
    // An SMS returns DOV_OK itself and no sequence number. With no object given there is nobody to
    // resolve a request for, and the test checks only that the acknowledgement arrives.
    EXPECT_EQ(facade.sendSMS("hello", "+79990001122", nullptr), DOV_OK);
    auto ack = waitForEvent(ZOLM_CS_SMS_ACK);
    ASSERT_TRUE(ack);
}

TEST_F(FacadeSession, ContactEditsAreRecordedWithTheirKind) {
    KivConnection& facade = makeFacade(server_.port());
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK);
    QObject asker;
    // The visibility flag decides the kind: the same call records RequestAddIgnoredContact because
    // CONTACT_FLAG_VIS1 is set. The handler of the acknowledgement can then tell an ignored
    // contact from an ordinary one without seeing the flags.
    ASSERT_EQ(facade.addContact("cid@kiv.test", 0, CONTACT_FLAG_VIS1, "Cid", "hi", "Аня", &asker),
              DOV_OK);
    ASSERT_EQ(facade.moveToGroup(21, 0, "echo@kiv.test", "Echo", {"+7000"}, &asker), DOV_OK);
    auto added = waitForEvent(ZOLM_CS_ADD_CONTACT_ACK);
    ASSERT_TRUE(added);
    KivRequestRef ignored = facade.requests().getRequestWithId(static_cast<int>(added->seq));
    ASSERT_TRUE(ignored);
    EXPECT_EQ(ignored->requestType, RequestAddIgnoredContact);
    // The contact's name goes into the second string of the request, so it is at hand when the
    // acknowledgement arrives.
    EXPECT_EQ(ignored->strParam2, "Cid");
    auto moved = waitForEvent(ZOLM_CS_MODIFY_CONTACT_ACK);
    ASSERT_TRUE(moved);
    KivRequestRef move = facade.requests().getRequestWithId(static_cast<int>(moved->seq));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->requestType, RequestMoveContact);

    // A refused edit returns why and records nothing.
    const std::size_t before = facade.requests().size();
    // CP1251 has no "é", so the address cannot be encoded. The edit is refused before anything is
    // sent, although the session is up.
    EXPECT_EQ(facade.moveToGroup(21, 0, "écho@kiv.test", "Echo", {}, &asker), DOV_WRONG_PARAMETER);
    EXPECT_EQ(facade.renameContact(21, 0, "écho@kiv.test", "E", {}, &asker), DOV_WRONG_PARAMETER);
    EXPECT_EQ(facade.requests().size(), before);
}

TEST_F(FacadeSession, UnansweredRequestStaysPending) {
    e2e::Client bob("127.0.0.1", server_.port());
    ASSERT_EQ(bob.login("bob@kiv.test", "bob-secret"), DOV_OK);
    KivConnection& facade = makeFacade(server_.port());
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK);
    // Makes the server leave ann's traffic unread for a while. It has to come before the message,
    // or the answer could already be on its way.
    ASSERT_EQ(server_.control("stall ann@kiv.test 3"), "ok");
    QObject asker;
    ASSERT_EQ(facade.sendMessage("wait", "bob@kiv.test", "{\\rtf1 wait}", {}, false, &asker, 5),
              DOV_OK);
    // This wait has to end while the stall still lasts, since it expects no report; a longer one
    // would catch the late answer and fail.
    EXPECT_FALSE(waitForEvent(ZOLM_CS_MESSAGE_STATUS, 1500ms));
    // A slow answer must not drop the request: the entry is the only link from the coming sequence
    // number back to the caller's number 5.
    EXPECT_EQ(facade.requests().size(), 1u);
    EXPECT_EQ(facade.pingPeriod(), 30u);
    // Once the server reads again the answer finds the request it belongs to.
    auto report = waitForEvent(ZOLM_CS_MESSAGE_STATUS);
    ASSERT_TRUE(report);
    KivRequestRef request = facade.requests().getRequestWithId(static_cast<int>(report->seq));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->intParam1, 5);
}

TEST_F(FacadeSession, DestroyedWhileEventsArrive) {
    e2e::Client bob("127.0.0.1", server_.port());
    ASSERT_EQ(bob.login("bob@kiv.test", "bob-secret"), DOV_OK);
    makeFacade(server_.port());
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK);
    // Fifty messages make it likely that some are still on their way when the facade goes.
    for (int i = 0; i < 50; ++i) bob.send("ann@kiv.test", "message " + std::to_string(i));
    // The first message proves that delivery has begun, so the facade is destroyed in the middle
    // of the stream and not ahead of it.
    ASSERT_TRUE(waitForEvent(ZOLM_CS_MESSAGE_ACK));
    // The core may still be dispatching to the facade's callback as it goes.
    dropFacade();
    // There is nothing to compare: the test passes if the events still queued run without touching
    // the destroyed facade.
    kivtest::processEventsFor(200ms);
}

TEST_F(FacadeSession, PagesOpenSignedInThroughATicket) {
    KivConnection& facade = makeFacade(server_.port());
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK);
    // The "&" and "#" are there on purpose. Unless the page is encoded inside the outer address,
    // sort=date would become an item of its own and "top" the fragment of the sign-in page.
    const QString page = "http://mail.example.org/box?folder=1&sort=date#top";
    facade.openUrlInBrowser(page);
    // Nothing has opened yet: the call only asks for a ticket and files a request, and the page
    // opens when the answer comes in.
    EXPECT_EQ(facade.requests().size(), 1u);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !openedUrls().empty(); }));
    const QUrl url = openedUrls()[0];
    EXPECT_EQ(url.host(), "127.0.0.1");
    EXPECT_EQ(url.path(), "/cgi-bin/auth");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("Login", QUrl::FullyDecoded), "ann@kiv.test");
    EXPECT_EQ(query.queryItemValue("vesk", QUrl::FullyDecoded).size(), 32);
    // Decoding gives back the whole page, with its query and fragment, which shows that it
    // travelled as a single value.
    EXPECT_EQ(query.queryItemValue("page", QUrl::FullyDecoded), page);
    EXPECT_EQ(url.fragment(), QString());
    // The ticket request has been removed by the time the page is open, without the test deleting
    // it as it does for messages.
    EXPECT_EQ(facade.requests().size(), 0u);
}

}  // namespace
