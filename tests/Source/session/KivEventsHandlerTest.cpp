// The events handler on notifications as the translation delivers them: the
// contact list, messages from contacts and strangers, answers to requests,
// mail, logout and connection loss.
#include <gtest/gtest.h>

#include <QObject>
#include <QTemporaryDir>

#include "KivEventsHandler.h"
#include "KivHistoryMessage.h"
#include "KivPersonalBlogController.h"
#include "KivPresenceFakes.h"
#include "KivRequestAnswers.h"
#include "KivStatusMenuController.h"
#include "KivTestPrinters.h"

namespace {

namespace N = KivNotificationName;

// Stands in for the contact list and writes down what the handler calls on it. It is not passive:
// the answer of receiveMessage decides whether the handler takes the path for contacts or the one
// for strangers.
class FakeContactList : public KivEventsHandler::ContactList {
  public:
    void setContactStatus(const KivUserInfo& info) override { statuses.push_back(info); }
    void beginContactList(const QList<KivEventsGroupData>& groups) override {
        log << "begin";
        for (const KivEventsGroupData& group : groups) log << "group " + group.groupName;
    }
    void addContacts(const QList<KivEventsContactData>& contacts) override {
        for (const KivEventsContactData& c : contacts)
            log << QStringLiteral("contact %1 %2 %3").arg(c.email).arg(c.userId).arg(c.groupId);
    }
    void contactsLoaded() override { log << "loaded"; }
    bool receiveMessage(const KivIncomingMessage& message) override {
        // A message with an address and one with a phone number are looked up separately. The
        // empty checks keep the unused field of either kind from counting as a match.
        const bool known = (!message.email.isEmpty() && emails.contains(message.email)) ||
                           (!message.phone.isEmpty() && phones.contains(message.phone));
        if (known) received.push_back(message);
        return known;
    }
    void addTemporaryContact(const QString& email, const QString& nick) override {
        temporary.push_back({email, nick});
        // The new contact must be known from here on. The handler offers the stranger's message to
        // the list again after adding the contact, and that second offer would be refused without
        // this line.
        emails << email;
    }
    void contactAuthorized(const QString& email) override { log << "authorized " + email; }

    QStringList emails{"bob@kiv.test"};
    QStringList phones{"79001234567"};
    QStringList log;
    std::vector<KivUserInfo> statuses;
    std::vector<KivIncomingMessage> received;
    std::vector<std::pair<QString, QString>> temporary;
};

// An object that asked: it keeps every answer it got.
class Asker : public QObject,
              public KivMessageDeliveryAnswer,
              public KivContactAddAnswer,
              public KivSearchAnswer {
  public:
    // The number is the one the asker gave in the last argument of addRequest, not the sequence id
    // under which the request was filed.
    void messageDeliveryStatus(int number, const QString& email, int status) override {
        answers << QStringLiteral("delivery %1 %2 %3").arg(number).arg(email).arg(status);
    }
    void addContactAfterRequest(const QString& email, const QString& nick, int id, int status,
                                bool ignored) override {
        // The two-argument arg() fills %1 and %2 in one pass, so a percent sign inside the address
        // cannot be taken for the place of the nick. The flag is printed as 0 or 1.
        answers << QStringLiteral("contact %1 %2 %3 %4 %5")
                       .arg(email, nick)
                       .arg(id)
                       .arg(status)
                       .arg(ignored);
    }
    void addGroupAfterRequest(const QString& name, int id, int status) override {
        answers << QStringLiteral("group %1 %2 %3").arg(name).arg(id).arg(status);
    }
    void addSearchContactResult(const KivContactData* record, bool last) override {
        // A null record is how an answer without any profile arrives, so it is printed as "none"
        // instead of being dereferenced.
        answers << QStringLiteral("result %1 %2").arg(record ? record->name() : "none").arg(last);
    }
    QStringList answers;
};

// Contact and group answers have separate receivers with different prefixes, so an answer that
// went through the wrong interface would show up in the text.
class ContactController : public QObject, public KivContactModifyAnswer {
  public:
    void contactModified(int status, int reqType, int intParam1) override {
        answers << QStringLiteral("contact %1 %2 %3").arg(status).arg(reqType).arg(intParam1);
    }
    QStringList answers;
};

class GroupController : public QObject, public KivGroupModifyAnswer {
  public:
    void groupModified(int status, int reqType, int intParam1) override {
        answers << QStringLiteral("group %1 %2 %3").arg(status).arg(reqType).arg(intParam1);
    }
    QStringList answers;
};

class EventsHandler : public ::testing::Test {
  protected:
    // Ann starts with status 1, so a later status 9 is a visible change. The handler is created
    // last, when the services it is given have been filled in.
    EventsHandler() {
        personal_.setEmail("ann@kiv.test");
        personal_.setStatus(1, QString());
        statusMenu_.setView(&view_);
        KivEventsHandler::Services services;
        services.requests = &requests_;
        services.showCriticalMessage = [this](const QString& text) { critical_ << text; };
        // The options are fetched through a callback, so a test can change options_ after the
        // handler exists and the handler still sees the new value.
        services.options = [this] { return options_; };
        services.text = [](int n) { return fakeText(uint16_t(n)); };
        services.newSpam = [this] { ++newSpam_; };
        handler_ = std::make_unique<KivEventsHandler>(contacts_, statusMenu_, blog_, services);
    }

    // The notification goes straight to the handler, without the centre or the event loop. The
    // tests can therefore check the result on the next line.
    void post(const QString& name, KivUserInfo info, KivNotificationObject object = {}) {
        handler_->postNotification({name, std::move(info), std::move(object)});
    }
    QList<KivHistoryMessage> spam() {
        // The history pointer may be null. That case gives an empty list, so spam().empty() holds
        // both when no history exists and when it has no messages.
        KivHistory* history = blog_.spamHistory();
        return history ? history->readAllMessages() : QList<KivHistoryMessage>{};
    }

    // Declared first and so destroyed last: the directory is removed after the objects that were
    // given a root inside it.
    QTemporaryDir dir_;
    KivDataRoot root_{dir_.path()};
    KivContactData personal_;
    FakeSession session_;
    FakeStatusView view_;
    AnsweringAlerts alerts_;
    std::vector<std::optional<KivSignInMenuItem>> signIns_;
    KivStatusMenuController statusMenu_{
        session_,
        personal_,
        root_,
        alerts_,
        fakeText,
        KivStatusMenuController::Hooks{{},
                                       {},
                                       [this](const KivSignInMenuItem* item) {
                                           // The item is copied, because the pointer need not stay
                                           // valid after the hook returns. A null item is kept as
                                           // nullopt, so a sign-in without a chosen menu item
                                           // still counts as one entry.
                                           signIns_.push_back(item ? std::optional(*item)
                                                                   : std::nullopt);
                                       },
                                       {},
                                       {},
                                       {},
                                       "Kiv"}};
    KivPersonalBlogController blog_{personal_, root_, KivServiceLinks({}), fakeText, {}};
    FakeContactList contacts_;
    KivRequestList requests_;
    KivEventsHandler::Options options_;
    QStringList critical_;
    int newSpam_ = 0;
    KivNotificationCenter center_;  // outlives the handler's subscriptions
    // Destroyed before the other members, since it is declared last. It was given contacts_,
    // statusMenu_ and blog_, which must still exist while it goes away.
    std::unique_ptr<KivEventsHandler> handler_;
};

// The list comes in two notifications. Groups open it and contacts close it, so "begin" must be
// the first entry in the log and "loaded" the last.
TEST_F(EventsHandler, ContactListIsAppliedInOrder) {
    post(N::contactListGroupsReceived, {},
         QList<KivEventsGroupData>{{"Друзья", 0, 0}, {"Work", 2, 5}});
    // Between the two notifications the list is incomplete and the status button stays disabled.
    // It comes back once the contacts are in, as checked at the end.
    EXPECT_FALSE(view_.buttonEnabled);
    KivEventsContactData bob;
    bob.email = "bob@kiv.test";
    bob.wireStatus = 2;
    bob.userId = 20;
    bob.groupId = 0;
    KivEventsContactData phone;
    phone.email = "phone";
    phone.phoneContact = true;
    phone.phones = "79001234567";
    phone.userId = 21;
    phone.groupId = 103;
    post(N::contactListContactsReceived, {}, QList<KivEventsContactData>{bob, phone});
    EXPECT_EQ(contacts_.log,
              (QStringList{"begin", "group Друзья", "group Work", "contact bob@kiv.test 20 0",
                           "contact phone 21 103", "loaded"}));
    EXPECT_TRUE(view_.buttonEnabled);
}

TEST_F(EventsHandler, MessageFromAContactReachesIt) {
    // The background is a decimal number with blue in the high byte: 16711680 is 0xFF0000, so blue
    // is 255 while green and red are 0. Read as RGB it would come out red.
    post(N::messageReceived, {{"email", "bob@kiv.test"},
                              {"text", "hi"},
                              {"id", "3"},
                              {"flags", "128"},
                              {"rtf", "{\\rtf1 hi}"},
                              {"background", "16711680"}});
    ASSERT_EQ(contacts_.received.size(), 1u);
    const KivIncomingMessage& m = contacts_.received[0];
    EXPECT_EQ(m.text, "hi");
    EXPECT_EQ(m.rtf, "{\\rtf1 hi}");
    EXPECT_EQ(m.background, QColor(0, 0, 255));  // 0x00BBGGRR
    // There was no "date" key, so the date stays invalid instead of being filled with the current
    // time.
    EXPECT_FALSE(m.date.isValid());
}

// The clock time is taken as written and the +0000 offset is not applied. On a machine three hours
// ahead of UTC a conversion would give 14:05:30 instead of 11:05:30.
TEST_F(EventsHandler, StoredMessageKeepsTheSendersClock) {
    post(N::messageReceived, {{"email", "bob@kiv.test"},
                              {"text", "later"},
                              {"flags", "0"},
                              {"date", "Tue,  3 Jun 2008 11:05:30 +0000"}});
    ASSERT_EQ(contacts_.received.size(), 1u);
    const QDateTime date = contacts_.received[0].date;
    EXPECT_EQ(date.date(), QDate(2008, 6, 3));
    EXPECT_EQ(date.time(), QTime(11, 5, 30));
    EXPECT_EQ(date.timeSpec(), Qt::LocalTime);
}

TEST_F(EventsHandler, SmsFindsTheContactByNumberWithoutPlus) {
    // With flag 2048 the "email" key holds a phone number. The handler has to move it to the phone
    // field, strip the plus and leave the address empty, or the fake would not find 79001234567.
    post(N::messageReceived, {{"email", "+79001234567"}, {"text", "sms"}, {"flags", "2048"}});
    ASSERT_EQ(contacts_.received.size(), 1u);
    EXPECT_EQ(contacts_.received[0].phone, "79001234567");
    EXPECT_TRUE(contacts_.received[0].email.isEmpty());
}

TEST_F(EventsHandler, StrangerWithAntispamGoesToTheSpamHistory) {
    // Zero is a setting under which strangers are filtered, so it must not be read as "off".
    options_.antispam = 0;
    post(N::messageReceived, {{"email", "spam@kiv.test"}, {"text", "buy"}, {"flags", "0"}});
    EXPECT_TRUE(contacts_.temporary.empty());
    EXPECT_TRUE(contacts_.received.empty());
    // The callback runs once for the one stored message, and the contact list sees neither a
    // temporary contact nor an accepted message.
    EXPECT_EQ(newSpam_, 1);
    const auto stored = spam();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].text, "buy");
    EXPECT_EQ(stored[0].email, "spam@kiv.test");
}

// The antispam setting is the same as in the previous test, but flag 8 takes the message past the
// filter. The contact is added first with the nick from the message, then the text is delivered to
// it.
TEST_F(EventsHandler, StrangersAuthorizationRequestMakesATemporaryContact) {
    options_.antispam = 0;
    post(N::messageReceived,
         {{"email", "cid@kiv.test"}, {"text", "let me in"}, {"flags", "8"}, {"nick", "Сид"}});
    ASSERT_EQ(contacts_.temporary.size(), 1u);
    EXPECT_EQ(contacts_.temporary[0].first, "cid@kiv.test");
    EXPECT_EQ(contacts_.temporary[0].second, "Сид");
    ASSERT_EQ(contacts_.received.size(), 1u);
    EXPECT_EQ(contacts_.received[0].text, "let me in");
    EXPECT_TRUE(spam().empty());
}

// Flag 1024 marks a typing notice. From a stranger it must neither create a contact nor be stored
// as spam, although the text is a non-empty single space.
TEST_F(EventsHandler, StrangersTypingNoticeHasNoEffect) {
    options_.antispam = 0;
    post(N::messageReceived, {{"email", "cid@kiv.test"}, {"text", " "}, {"flags", "1024"}});
    EXPECT_TRUE(contacts_.temporary.empty());
    EXPECT_TRUE(spam().empty());
    EXPECT_EQ(newSpam_, 0);
}

// An unknown phone number differs from an unknown address: no temporary contact is made for it, so
// the message has nowhere to go.
TEST_F(EventsHandler, SmsFromAnUnknownNumberIsNotShown) {
    post(N::messageReceived, {{"email", "+7123"}, {"text", "sms"}, {"flags", "2048"}});
    EXPECT_TRUE(contacts_.temporary.empty());
    EXPECT_TRUE(contacts_.received.empty());
}

TEST_F(EventsHandler, DeliveryReportAnswersItsRequestOnce) {
    Asker asker;
    // The request is filed under 17 and carries the asker's own number 4. The report finds it by
    // 17, and the answer names 4.
    requests_.addRequest(&asker, RequestMessage, 17, "bob@kiv.test", {}, 4);
    post(N::messageDeliveryReport, {{"id", "17"}, {"status", "1"}});
    // The first report removed the request, so the repeated one finds nothing and must not answer
    // again.
    post(N::messageDeliveryReport, {{"id", "17"}, {"status", "1"}});
    EXPECT_EQ(asker.answers, QStringList{"delivery 4 bob@kiv.test 1"});
    EXPECT_EQ(requests_.size(), 0u);
}

TEST_F(EventsHandler, ContactAddedAnswersByRequestKind) {
    Asker asker;
    // The kind of the stored request picks the answer, since the three notifications look alike. A
    // group keeps its name in the argument that holds the address for contacts, and an ignored
    // contact gets the same call as an ordinary one with the last flag set.
    requests_.addRequest(&asker, RequestAddContact, 5, "cid@kiv.test", "Cid", 0);
    requests_.addRequest(&asker, RequestAddGroup, 6, "Work", {}, 0);
    requests_.addRequest(&asker, RequestAddIgnoredContact, 7, "x@kiv.test", "X", 0);
    post(N::contactAdded, {{"seq", "5"}, {"id", "22"}, {"status", "0"}});
    post(N::contactAdded, {{"seq", "6"}, {"id", "3"}, {"status", "0"}});
    post(N::contactAdded, {{"seq", "7"}, {"id", "23"}, {"status", "0"}});
    // No request has number 8, so this notification is dropped without an answer.
    post(N::contactAdded, {{"seq", "8"}, {"id", "1"}, {"status", "0"}});
    EXPECT_EQ(asker.answers, (QStringList{"contact cid@kiv.test Cid 22 0 0", "group Work 3 0",
                                          "contact x@kiv.test X 23 0 1"}));
    EXPECT_EQ(requests_.size(), 0u);
}

TEST_F(EventsHandler, ContactModifiedReachesContactOrGroup) {
    ContactController contact;
    GroupController group;
    requests_.addRequest(&contact, RequestRemoveContact, 9, {}, {}, 1);
    requests_.addRequest(&group, RequestRenameGroup, 10);
    post(N::contactModified, {{"seq", "9"}, {"status", "0"}});
    post(N::contactModified, {{"seq", "10"}, {"status", "2"}});
    // The numbers are status, kind of request and the integer stored with the request. The 9 is
    // the kind and equals the sequence number only by chance: the group request was filed under 10
    // and reports kind 8.
    EXPECT_EQ(contact.answers, QStringList{"contact 0 9 1"});
    EXPECT_EQ(group.answers, QStringList{"group 2 8 0"});
}

TEST_F(EventsHandler, ProfileResultsArriveInOrderWithTheLastMarked) {
    Asker asker;
    requests_.addRequest(&asker, RequestSearch, 11);
    requests_.addRequest(&asker, RequestSearch, 12);
    KivEventsProfileData first, second;
    first.name = "Ann";
    second.name = "Bob";
    // The list is handed over one record per call, with the flag set on the last one, so the asker
    // knows when the search is over.
    post(N::contactDetailsReceived, {{"seq", "11"}}, QList<KivEventsProfileData>{first, second});
    // An answer without a list still has to end the search. The asker gets one call with a null
    // record and the last flag set.
    post(N::contactDetailsReceived, {{"seq", "12"}});
    EXPECT_EQ(asker.answers, (QStringList{"result Ann 0", "result Bob 1", "result none 1"}));
    EXPECT_EQ(requests_.size(), 0u);
}

TEST_F(EventsHandler, AnswerForAGoneAskerIsDropped) {
    auto asker = std::make_unique<Asker>();
    requests_.addRequest(asker.get(), RequestMessage, 13, "bob@kiv.test", {}, 1);
    // The asker is deleted while its request is pending. The report must not call into the deleted
    // object, and no entry may stay behind in the list.
    asker.reset();
    post(N::messageDeliveryReport, {{"id", "13"}, {"status", "1"}});
    EXPECT_EQ(requests_.size(), 0u);
}

TEST_F(EventsHandler, LogoutSixteenGoesOfflineAndOthersOnlyTell) {
    // Any value would bring up a text, but only the one for 16 here also ends the session: "0"
    // gives text 1014 and leaves the connection alone.
    post(N::logoutOccurs, {}, QString("0"));
    EXPECT_EQ(critical_, QStringList{"#1014"});
    EXPECT_EQ(session_.disconnects, 0);
    post(N::logoutOccurs, {}, QString("16"));
    EXPECT_EQ(critical_, (QStringList{"#1014", "#1013"}));
    EXPECT_EQ(session_.disconnects, 1);
    // Code 16 moves Ann from status 1 to 9 and disconnects once. No sign-in follows, so the
    // session stays closed.
    EXPECT_EQ(personal_.status(), 9);
    EXPECT_TRUE(signIns_.empty());
}

TEST_F(EventsHandler, LossGoesOfflineAndReconnectSignsIn) {
    // Loss and reconnect are separate notifications. The first only goes offline, and the sign-in
    // waits for the second.
    post(N::disconnect, {});
    EXPECT_EQ(session_.disconnects, 1);
    EXPECT_TRUE(signIns_.empty());
    post(N::reconnect, {});
    ASSERT_EQ(signIns_.size(), 1u);
    EXPECT_FALSE(signIns_[0]);  // with the stored account and status
}

TEST_F(EventsHandler, OwnInfoAndMailFeedTheMailPanel) {
    post(N::selfUserInfoReceived, {{"nickname", "Анна"}, {"unread", "3"}, {"vimbo", "YES"}});
    EXPECT_EQ(personal_.nick(), "Анна");
    EXPECT_TRUE(blog_.hasVimbo());
    EXPECT_EQ(blog_.mailCount(), 3u);
    // The count arrives in three ways: as "unread" in the own info, as the bare object here, and
    // as "unread" in a new mail. Each replaces the previous count instead of adding to it.
    post(N::mailStatusChanged, {}, QString("5"));
    EXPECT_EQ(blog_.mailCount(), 5u);
    post(N::newMailReceived, {{"from", "a@b.c"}, {"unread", "6"}});
    EXPECT_EQ(blog_.mailCount(), 6u);
    // Missing keys are meaningful. Without "vimbo" and "unread" the flag is cleared and the count
    // goes back to zero, rather than keeping the old values.
    post(N::selfUserInfoReceived, {});
    EXPECT_FALSE(blog_.hasVimbo());
    EXPECT_EQ(blog_.mailCount(), 0u);
}

TEST_F(EventsHandler, StatusesAndAuthorizationsGoToTheList) {
    post(N::userStatusChanged, {{"email", "bob@kiv.test"}, {"status", "2"}});
    // The address of an authorization is the object of the notification, whereas a status change
    // carries its data in the keys.
    post(N::contactAuthorized, {}, QString("bob@kiv.test"));
    ASSERT_EQ(contacts_.statuses.size(), 1u);
    EXPECT_EQ(contacts_.statuses[0].value("status"), "2");
    EXPECT_EQ(contacts_.log, QStringList{"authorized bob@kiv.test"});
}

TEST_F(EventsHandler, NamedNotificationsFromTheCentreAreHandled) {
    handler_->registerServerEvents(center_);
    // A second subscription would make the single post below sign in twice, so the expected size
    // of one proves that the repeated call adds nothing.
    handler_->registerServerEvents(center_);  // once only
    center_.post(N::reconnect);
    EXPECT_EQ(signIns_.size(), 1u);
}

}  // namespace
