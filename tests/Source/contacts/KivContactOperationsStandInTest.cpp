// Contact and group operations against the stand-in, through the whole
// session layer: each request leaves the local list as it is until the
// server's answer arrives, and the server's list shows what was asked.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "KivContactListTableRowController.h"
#include "KivContactOperations.h"
#include "KivContactViewController.h"
#include "KivGroupViewController.h"
#include "KivSessionRig.h"
#include "KivTestWait.h"
#include "e2e_support.h"

namespace {

using namespace std::chrono_literals;

// Runs KivContactOperations over a real connection to a local development server that is loaded
// with this small world. Most tests make a request, check that the local list is still unchanged,
// wait until nothing is pending, then compare the local list, the server's own copy and the alerts
// shown. A return of 0 or true from an operation means only that the request was taken up; a
// refusal arrives later as an alert. The last two tests add second clients that sign in as other
// people, and a contact that is dropped without asking the server.
constexpr const char* kWorld = R"({
  "ping_period": 30, "reply_delay_ms": 50, "max_groups": 3,
  "accounts": [
    {"login": "ann@kiv.test", "password": "ann-secret", "nickname": "Ann",
     "groups": [{"name": "Friends"}, {"name": "Work"}],
     "contacts": [{"email": "bob@kiv.test", "nick": "Bob", "group": 0},
                  {"email": "eve@kiv.test", "nick": "Eve", "group": 1}]},
    {"login": "bob@kiv.test", "password": "bob-secret", "nickname": "Bob",
     "groups": [{"name": "Friends"}]},
    {"login": "cid@kiv.test", "password": "cid-secret", "nickname": "Cid",
     "groups": [{"name": "General"}]},
    {"login": "eve@kiv.test", "password": "eve-secret", "nickname": "Eve",
     "groups": [{"name": "General"}]}
  ]})";

class ContactOperationsStandIn : public ::testing::Test {
  protected:
    // Being signed in and having the contact list are waited for separately, because the tests use
    // Bob's entry right away. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        rig.signIn();
        ASSERT_TRUE(kivtest::waitUntil([&] { return rig.signedIn(); }, 10s));
        ASSERT_TRUE(
            kivtest::waitUntil([&] { return list().contactWithEmail("bob@kiv.test"); }, 5s));
    }

    KivContactListController& list() { return *rig.contactList; }
    // Looks Bob up afresh on each call, so it turns null once he is removed, and no test has to
    // keep a pointer across the removal.
    KivContactViewController* bob() { return list().contactWithEmail("bob@kiv.test"); }

    // The server's copy of ann's list entry for `email`, or an empty object.
    QJsonObject serverEntry(const QString& email) {
        // The control reply has three characters in front of its JSON, which mid(3) cuts off
        // before parsing.
        const auto doc = QJsonDocument::fromJson(
            QByteArray::fromStdString(server.control("contacts ann@kiv.test")).mid(3));
        // Entries with the lowest flag bit set are passed over, here and in serverGroups. The
        // other flag bits are those the visibility test reads back.
        for (const QJsonValue& c : doc.object().value("contacts").toArray())
            if (c.toObject().value("email").toString() == email &&
                !(c.toObject().value("flags").toInt() & 1))
                return c.toObject();
        return {};
    }
    QStringList serverGroups() {
        const auto doc = QJsonDocument::fromJson(
            QByteArray::fromStdString(server.control("contacts ann@kiv.test")).mid(3));
        QStringList names;
        for (const QJsonValue& g : doc.object().value("groups").toArray())
            if (!(g.toObject().value("flags").toInt() & 1))
                names << g.toObject().value("name").toString();
        return names;
    }
    // Waits for every pending request to be answered.
    bool settled() {
        // An empty queue means answered, not accepted: refused requests settle too, so callers
        // check the list or the alerts afterwards. Gives false if something is still pending after
        // five seconds.
        return kivtest::waitUntil([&] { return operations.pendingCount() == 0; }, 5s);
    }

    // The order of these members matters. The rig needs the server's port, and operations holds
    // pointers into the rig; destruction runs in reverse, so operations goes first and the server
    // last.
    e2e::DevServer server{kWorld};
    KivSessionRig rig{server.port(), "ann@kiv.test", "ann-secret"};
    // The text lookup is replaced by one that gives "#" and the number, so tests can compare
    // alerts such as "#1031" without depending on wording.
    KivContactOperations operations{{rig.connection.get(), rig.contactList.get(), &rig,
                                     [](uint16_t n) { return QStringLiteral("#%1").arg(n); },
                                     [] { return QStringLiteral("Ann"); }}};
};

TEST_F(ContactOperationsStandIn, RenameMoveAndRemoveChangeTheListOnlyOnTheAnswer) {
    ASSERT_EQ(operations.renameContact(bob(), "Robert"), 0);
    EXPECT_EQ(bob()->data().alias(), "Bob");
    ASSERT_TRUE(settled());
    EXPECT_EQ(bob()->data().alias(), "Robert");
    EXPECT_EQ(serverEntry("bob@kiv.test").value("nick").toString(), "Robert");

    // Created after the rename has settled, so the single signal counted below belongs to the
    // move.
    QSignalSpy waiting(&operations, &KivContactOperations::waitingClosed);
    ASSERT_TRUE(operations.moveToGroupWithId(bob(), 1));
    EXPECT_EQ(bob()->groupId(), 0u);
    ASSERT_TRUE(settled());
    EXPECT_EQ(bob()->groupId(), 1u);
    // With the answer in, no target group is left pending; -1 stands for none.
    EXPECT_EQ(bob()->newGroupId(), -1);
    EXPECT_EQ(waiting.count(), 1);
    EXPECT_EQ(serverEntry("bob@kiv.test").value("group").toInt(), 1);

    QSignalSpy history(&operations, &KivContactOperations::historyClearRequested);
    // The true asks for the history to be cleared as well, which is what the history signal
    // counts.
    ASSERT_EQ(operations.removeContact(bob(), true), 0);
    EXPECT_NE(bob(), nullptr);
    ASSERT_TRUE(settled());
    EXPECT_EQ(bob(), nullptr);
    EXPECT_EQ(history.count(), 1);
    EXPECT_TRUE(serverEntry("bob@kiv.test").isEmpty());
    EXPECT_TRUE(rig.alerts.isEmpty()) << rig.alerts.join(",").toStdString();
}

// Both requests are pending at once, so each answer has to find the name of its own request. If
// only the latest name were remembered, Bob would end up as Evelyn too.
TEST_F(ContactOperationsStandIn, TwoRenamesInFlightEachApplyTheirOwnName) {
    KivContactViewController* eve = list().contactWithEmail("eve@kiv.test");
    ASSERT_EQ(operations.renameContact(bob(), "Robert"), 0);
    ASSERT_EQ(operations.renameContact(eve, "Evelyn"), 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(bob()->data().alias(), "Robert");
    EXPECT_EQ(eve->data().alias(), "Evelyn");
}

TEST_F(ContactOperationsStandIn, GroupsAreAddedRenamedAndRemovedOnTheAnswer) {
    ASSERT_EQ(operations.addGroup("Family"), 0);
    EXPECT_EQ(list().groups().size(), 2u);
    ASSERT_TRUE(settled());
    ASSERT_EQ(list().groups().size(), 3u);
    // Friends and Work hold ids 0 and 1, so the new group gets 2.
    KivGroupViewController* family = list().groupWithId(2);
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->groupName(), "Family");

    ASSERT_EQ(operations.renameGroup(family, "Kin"), 0);
    EXPECT_EQ(family->groupName(), "Family");
    ASSERT_TRUE(settled());
    EXPECT_EQ(family->groupName(), "Kin");
    // The requested name is held apart from the shown one while the rename is pending, and must be
    // cleared once it has been applied.
    EXPECT_TRUE(family->futureGroupName().isEmpty());

    // The limit of three groups refuses a fourth with status 6.
    ASSERT_EQ(operations.addGroup("More"), 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(list().groups().size(), 3u);
    // Exactly one alert in the whole test so far, which also shows that the earlier add and rename
    // raised none.
    EXPECT_EQ(rig.alerts, QStringList{"#1031"});

    // Family holds no contacts, so the request goes out; the next test covers a group that does.
    ASSERT_TRUE(operations.removeGroup(family));
    ASSERT_TRUE(settled());
    EXPECT_EQ(list().groupWithId(2), nullptr);
    EXPECT_EQ(serverGroups(), (QStringList{"Friends", "Work"}));
}

// Group 0 holds Bob, so removeGroup refuses by itself: it returns false and nothing becomes
// pending. The short event loop afterwards gives a request sent by mistake time to reach the
// server before its groups are read.
TEST_F(ContactOperationsStandIn, AGroupHoldingAContactIsNotRemoved) {
    EXPECT_FALSE(operations.removeGroup(list().groupWithId(0)));
    EXPECT_EQ(operations.pendingCount(), 0u);
    kivtest::processEventsFor(200ms);
    EXPECT_EQ(serverGroups(), (QStringList{"Friends", "Work"}));
}

TEST_F(ContactOperationsStandIn, RefusedRequestsShowTheirTextAndChangeNothing) {
    // Status 1: a group the server does not have.
    ASSERT_TRUE(operations.moveToGroupWithId(bob(), 7));
    ASSERT_TRUE(settled());
    EXPECT_EQ(bob()->groupId(), 0u);
    // Status 5: the person is in the list already.
    ASSERT_EQ(operations.addContact(bob(), "Bob", 0, {}), 0);
    ASSERT_TRUE(settled());
    // Each request was settled before the next was made, so the alerts come in a fixed order: the
    // move's first, then the add's.
    EXPECT_EQ(rig.alerts, (QStringList{"#1009", "#1011"}));
    EXPECT_EQ(bob()->groupId(), 0u);
}

TEST_F(ContactOperationsStandIn, VisibilityMarksTravelWholeAndApplyOnTheAnswer) {
    QSignalSpy changed(&operations, &KivContactOperations::visibilityChanged);
    ASSERT_EQ(operations.setVisibility(bob(), 2), 0);
    EXPECT_EQ(bob()->data().visibility(), 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(bob()->data().visibility(), 2);
    EXPECT_EQ(serverEntry("bob@kiv.test").value("flags").toInt(), 0x04);

    // On the visible list instead, then ignored as well: the visible mark
    // stays on the server.
    ASSERT_EQ(operations.setVisibility(bob(), KivContactOperations::toggledList(2, 4)), 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(serverEntry("bob@kiv.test").value("flags").toInt(), 0x08);
    QSignalSpy closed(&operations, &KivContactOperations::contactWindowsCloseRequested);
    ASSERT_EQ(operations.setVisibility(bob(), 5), 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(bob()->data().visibility(), 5);
    EXPECT_EQ(serverEntry("bob@kiv.test").value("flags").toInt(), 0x38);
    // Setting the ignore mark this way does not ask for the contact's windows to be closed.
    EXPECT_EQ(closed.count(), 0);

    // Dropping the ignore mark keeps the visible list.
    ASSERT_EQ(operations.setVisibility(bob(), 4), 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(serverEntry("bob@kiv.test").value("flags").toInt(), 0x08);
    // One signal for each of the four accepted changes: 2, 4, 5 and 4 again.
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(ContactOperationsStandIn, AnAnswerThatNeverComesChangesNothing) {
    QSignalSpy closed(&operations, &KivContactOperations::waitingClosed);
    // Must come before the move, so that its answer is held back. The second of event processing
    // that follows is far longer than the usual reply delay of 50 ms.
    EXPECT_EQ(server.control("stall ann@kiv.test 30"), "ok");
    ASSERT_TRUE(operations.moveToGroupWithId(bob(), 1));
    kivtest::processEventsFor(1s);
    EXPECT_EQ(bob()->groupId(), 0u);
    EXPECT_EQ(operations.pendingCount(), 1u);
    EXPECT_EQ(closed.count(), 0);

    // Signing out gives the request up and closes the waiting window.
    rig.goOffline();
    ASSERT_TRUE(kivtest::waitUntil([&] { return !rig.connection->connected(); }, 5s));
    // Read as soon as the connection reports itself down, with no further wait, so the pending
    // request must have been given up by then.
    EXPECT_EQ(operations.pendingCount(), 0u);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(ContactOperationsStandIn, AuthorizationIsAskedForAndGrantedBothWays) {
    e2e::Client cid("127.0.0.1", server.port());
    ASSERT_EQ(cid.login("cid@kiv.test", "cid-secret"), DOV_OK);
    // Passes the rig's authorization event on to operations, which then moves the contact to its
    // chosen group. It has to be set before Cid grants anything.
    rig.onAuthorized = [&](KivContactViewController& c) { operations.contactAuthorized(&c); };

    // Ann asks cid, who is not in her list: cid waits among the unauthorized.
    KivContactData record;
    record.setEmail("cid@kiv.test");
    ASSERT_EQ(operations.addContact(
                  KivContactListTableRowController::controllerForContact(record, 2000, 10200),
                  "Cid", 1, "may I?"),
              0);
    // Unlike a rename or a move, the add shows up in the list before the server answers, with
    // display status 10.
    KivContactViewController* contact = list().contactWithEmail("cid@kiv.test");
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->displayStatus(), 10);
    auto asked = cid.waitFor([](const e2e::Event& e) {
        return e.msg == ZOLM_CS_MESSAGE_ACK && (e.flags & ZOLM_MSG_AUTHORIZE);
    });
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->text, "may I?");
    ASSERT_TRUE(settled());
    // Looked up again after the answer instead of reusing the earlier pointer. The contact now
    // sits in group 10000, although group 1 was asked for; that choice takes effect only with the
    // grant.
    contact = list().contactWithEmail("cid@kiv.test");
    EXPECT_EQ(contact->groupId(), 10000u);
    EXPECT_GE(contact->contactId(), 20u);

    // Cid grants it: the contact goes to the group ann chose.
    ASSERT_EQ(dovAuthorize(cid.pcon(), "ann@kiv.test"), DOV_OK);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] {
            // The lookup may give null while events are being handled, so it is checked before the
            // group is read.
            auto* c = list().contactWithEmail("cid@kiv.test");
            return c && c->groupId() == 1u;
        },
        5s));

    // A stranger who wrote is added back and granted authorization with it.
    e2e::Client bob("127.0.0.1", server.port());
    ASSERT_EQ(bob.login("bob@kiv.test", "bob-secret"), DOV_OK);
    KivContactViewController* bobStranger = list().contactWithEmail("bob@kiv.test");
    ASSERT_EQ(operations.removeContact(bobStranger, false), 0);
    ASSERT_TRUE(settled());
    // Bob has just been removed, so he comes back as a temporary contact, the state of someone who
    // wrote without being in the list.
    bobStranger = list().addTemporaryContact("bob@kiv.test", "Bob");
    ASSERT_EQ(operations.addContact(bobStranger, "Bob", 0, {}), 0);
    ASSERT_TRUE(settled());
    // Adding him back does not give Ann his authorization, so he waits in group 10000, while the
    // grant from her side already reaches him.
    EXPECT_EQ(list().contactWithEmail("bob@kiv.test")->groupId(), 10000u);
    EXPECT_TRUE(bob.waitForMsg(ZOLM_CS_AUTHORIZE_ACK));
}

// The server holds no entry for a temporary contact, so removal is purely local: the checks follow
// without settled(), and nothing is pending. The history is still cleared when asked for.
TEST_F(ContactOperationsStandIn, ATemporaryContactGoesAtOnce) {
    KivContactViewController* stranger = list().addTemporaryContact("zed@kiv.test", "Zed");
    QSignalSpy history(&operations, &KivContactOperations::historyClearRequested);
    ASSERT_EQ(operations.removeContact(stranger, true), 0);
    EXPECT_EQ(list().contactWithEmail("zed@kiv.test"), nullptr);
    EXPECT_EQ(history.count(), 1);
    EXPECT_EQ(operations.pendingCount(), 0u);
}

}  // namespace
