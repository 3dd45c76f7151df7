/*
 * Routes each notification by name to the part of the application it concerns. Notifications come
 * in directly through postNotification or through the observers set up here, and both ways end in
 * serverActionsHandler on the main thread. Answers to earlier requests are matched by number,
 * passed to the object that asked, and the request is then removed. A contact list comes in two
 * steps, groups first and contacts second, with the status button disabled in between. Session and
 * power signals skip the routing and drive the status menu themselves.
 */
#include "KivEventsHandler.h"

#include <QHash>

#include "KivMainThread.h"
#include "KivMessageDate.h"
#include "KivPersonalBlogController.h"
#include "KivProtocolRequest.h"
#include "KivProfileRecord.h"
#include "KivRequestAnswers.h"
#include "KivSessionMonitor.h"
#include "KivStatusMenuController.h"

namespace {

constexpr quint32 kFlagAuthorize = 0x08;
constexpr quint32 kFlagRtf = 0x80;
constexpr quint32 kFlagTyping = 0x400;

constexpr int kLogoutOtherClient = 16;

// Text numbers.
constexpr int kLoggedOutElsewhere = 1013;
constexpr int kLoggedOut = 1014;

// A key that is absent, or a text that is not a whole number in the int range, gives def. Request
// numbers are read with -1 as def, so that a missing one is not taken for request 0.
int number(const KivUserInfo& info, const char* key, int def = 0) {
    bool ok = false;
    const int value = info.value(QLatin1String(key)).toInt(&ok);
    return ok ? value : def;
}

// A colour number 0x00BBGGRR.
QColor colourOf(int n) {
    // The lowest byte is red: 0x00FF8000 gives red 0, green 128, blue 255. storeSpam packs a
    // colour back in the same order.
    return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF);
}

template <class Answer>
Answer* answerOf(const KivRequestRef& request) {
    // Null when the request has no object or the object does not implement Answer; callers then
    // skip the answer but still delete the request.
    return dynamic_cast<Answer*>(request->object.data());
}

}  // namespace

KivEventsHandler::KivEventsHandler(ContactList& contacts, KivStatusMenuController& statusMenu,
                                   KivPersonalBlogController& blog, Services services,
                                   QObject* parent)
    : QObject(parent),
      contacts_(contacts),
      statusMenu_(statusMenu),
      blog_(blog),
      services_(std::move(services)) {}

void KivEventsHandler::registerServerEvents(KivNotificationCenter& center) {
    // A second call would observe every name twice and apply each event twice. The scope is a
    // member, so the observers last as long as the handler.
    if (observers_) return;
    observers_ = std::make_unique<KivObserverScope>(center);
    namespace N = KivNotificationName;
    const QString names[] = {N::messageReceived,
                             N::messageDeliveryReport,
                             N::userStatusChanged,
                             N::logoutOccurs,
                             N::selfUserInfoReceived,
                             N::contactAdded,
                             N::contactModified,
                             N::contactAuthorized,
                             N::newMailReceived,
                             N::mailStatusChanged,
                             N::contactListGroupsReceived,
                             N::contactListContactsReceived,
                             N::contactDetailsReceived,
                             N::disconnect,
                             N::reconnect};
    for (const QString& name : names)
        observers_->observe(name, [this](const QString& n, const KivUserInfo& info) {
            // Only the name and the user info are passed on; the object stays default-made, so
            // events whose content travels in the object need postNotification.
            serverActionsHandler({n, info, {}});
        });
}

void KivEventsHandler::registerSystemEvents(KivSessionMonitor& monitor) {
    if (systemRegistered_) return;
    systemRegistered_ = true;
    // Read anew at each signal, so a changed setting counts without registering again. With no
    // options service the defaults apply and both away switches are off.
    auto options = [this] { return services_.options ? services_.options() : Options{}; };
    connect(&monitor, &KivSessionMonitor::sessionSwitchedIn, this,
            [this, options] { goToAwayIf(options().awayLock, false); });
    connect(&monitor, &KivSessionMonitor::sessionUnlocked, this,
            [this, options] { goToAwayIf(options().awayLock, false); });
    connect(&monitor, &KivSessionMonitor::sessionSwitchedOut, this,
            [this, options] { goToAwayIf(options().awayLock, true); });
    connect(&monitor, &KivSessionMonitor::sessionLocked, this,
            [this, options] { goToAwayIf(options().awayLock, true); });
    connect(&monitor, &KivSessionMonitor::screenSaverStarted, this,
            [this, options] { goToAwayIf(options().awaySaver, true); });
    connect(&monitor, &KivSessionMonitor::screenSaverStopped, this,
            [this, options] { goToAwayIf(options().awaySaver, false); });
    // Offline before the machine sleeps: the monitor holds the sleep back
    // until told that this is done.
    connect(&monitor, &KivSessionMonitor::willSleep, this, [this, &monitor] {
        statusMenu_.goToOffline();
        monitor.sleepPrepared();
    });
    connect(&monitor, &KivSessionMonitor::didWake, this,
            [this] { statusMenu_.loginWithAccountMenuItemPressed(nullptr); });
}

void KivEventsHandler::goToAwayIf(bool enabled, bool away) {
    if (enabled) statusMenu_.goToAway(away);
}

void KivEventsHandler::postNotification(const KivNotification& notification) {
    serverActionsHandler(notification);
}

// The names are compared in turn, and a notification with an unknown name is ignored. What an
// event carries is either in the user info, as texts by key, or in the object, as a text or a
// typed list.
void KivEventsHandler::serverActionsHandler(const KivNotification& n) {
    assertMainThread();
    namespace N = KivNotificationName;
    const KivUserInfo& info = n.userInfo;
    if (n.name == N::messageReceived) {
        messageReceived(info);
    } else if (n.name == N::messageDeliveryReport) {
        deliveryReport(info);
    } else if (n.name == N::userStatusChanged) {
        contacts_.setContactStatus(info);
    } else if (n.name == N::logoutOccurs) {
        logoutOccurs(n.objectText().toInt());
    } else if (n.name == N::selfUserInfoReceived) {
        selfUserInfo(info);
    } else if (n.name == N::contactAdded) {
        contactAdded(info);
    } else if (n.name == N::contactModified) {
        contactModified(info);
    } else if (n.name == N::contactAuthorized) {
        if (!n.objectText().isEmpty()) contacts_.contactAuthorized(n.objectText());
    } else if (n.name == N::newMailReceived) {
        blog_.newMailFrom(info.value(QStringLiteral("from")), info.value(QStringLiteral("subject")),
                          unsigned(number(info, "unread")));
    } else if (n.name == N::mailStatusChanged) {
        blog_.updateMessagesCount(n.objectText().toUInt());
    } else if (n.name == N::contactListGroupsReceived) {
        groupsReceived(n);
    } else if (n.name == N::contactListContactsReceived) {
        contactsReceived(n);
    } else if (n.name == N::contactDetailsReceived) {
        detailsReceived(n);
    } else if (n.name == N::disconnect) {
        statusMenu_.goToOffline();
    } else if (n.name == N::reconnect) {
        statusMenu_.loginWithAccountMenuItemPressed(nullptr);
    }
}

// Builds the message from the texts, then offers it to the known contacts. Only when none takes it
// do the rules for strangers apply, in order: typing notices are dropped, spam is stored, an SMS
// is dropped, and the rest gets a temporary contact.
void KivEventsHandler::messageReceived(const KivUserInfo& info) {
    KivIncomingMessage m;
    m.flags = quint32(number(info, "flags"));
    m.text = info.value(QStringLiteral("text"));
    m.nick = info.value(QStringLiteral("nick"));
    const QString sender = info.value(QStringLiteral("email"));
    if (m.isSms()) {
        // For an SMS the "email" key holds the phone number. Plus signs are cut from both ends, so
        // "+7900+" becomes "7900", the form in which the contact list is asked for it.
        QString phone = sender;
        while (phone.startsWith(u'+')) phone.remove(0, 1);
        while (phone.endsWith(u'+')) phone.chop(1);
        m.phone = phone;
    } else {
        m.email = sender;
    }
    // Both the flag and the key are needed. The background is read only along with the rich text;
    // otherwise it stays invalid, which means none.
    if ((m.flags & kFlagRtf) && info.contains(QStringLiteral("rtf"))) {
        m.rtf = info.value(QStringLiteral("rtf")).toUtf8();
        if (info.contains(QStringLiteral("background")))
            m.background = colourOf(number(info, "background"));
    }
    if (info.contains(QStringLiteral("date")))
        m.date = KivMessageDate::parse(info.value(QStringLiteral("date")));

    if (contacts_.receiveMessage(m)) return;
    // This comes before the spam check, so that a stranger's typing notice is not stored as spam.
    if (m.flags & kFlagTyping) return;
    const Options options = services_.options ? services_.options() : Options{};
    // Authorization requests pass even when strangers are kept out, since otherwise nobody new
    // could ask. Without an options service antispam is 1, so nothing is stored as spam.
    if (options.antispam == 0 && !(m.flags & kFlagAuthorize)) {
        storeSpam(m);
        return;
    }
    // An SMS from an unknown number is not shown.
    if (m.email.isEmpty()) return;
    contacts_.addTemporaryContact(m.email, (m.flags & kFlagAuthorize) ? m.nick : QString());
    // The first attempt found no contact; now there is one with this e-mail to take the same
    // message.
    contacts_.receiveMessage(m);
}

// Does nothing without a spam history. Fields that are not set go in as null, kNoColor or date 0,
// so the history can tell them from real values.
void KivEventsHandler::storeSpam(const KivIncomingMessage& m) {
    KivHistory* spam = blog_.spamHistory();
    if (spam == nullptr) return;
    // These arrays must stay named locals: addMessage gets raw pointers into them, which have to
    // hold until it returns.
    const QByteArray email = m.email.toUtf8();
    const QByteArray text = m.text.toUtf8();
    const QByteArray phone = m.phone.toUtf8();
    const int background =
        m.background.isValid()
            ? int(m.background.red() | m.background.green() << 8 | m.background.blue() << 16)
            : KivHistory::kNoColor;
    const qint64 date = m.date.isValid() ? m.date.toSecsSinceEpoch() : 0;
    spam->addMessage(m.email.isEmpty() ? nullptr : email.constData(), text.constData(),
                     m.phone.isEmpty() ? nullptr : phone.constData(),
                     m.rtf.isEmpty() ? nullptr : m.rtf.constData(), m.flags, background, 0, date);
    if (services_.newSpam) services_.newSpam();
}

// The sent message's request holds what the answer needs to find that message again. It is deleted
// after the answer has read its parameters, and also when there is nobody to answer.
void KivEventsHandler::deliveryReport(const KivUserInfo& info) {
    if (!services_.requests) return;
    const KivRequestRef request = services_.requests->getRequestWithId(number(info, "id", -1));
    if (!request) return;
    if (auto* answer = answerOf<KivMessageDeliveryAnswer>(request))
        answer->messageDeliveryStatus(request->intParam1, request->strParam1,
                                      number(info, "status"));
    services_.requests->delRequest(request);
}

// Reason 16 has its own text and also takes the menu offline; other reasons only show the general
// text. A reason that is not a number arrives as 0 and so counts as general.
void KivEventsHandler::logoutOccurs(int reason) {
    const int textNumber = reason == kLogoutOtherClient ? kLoggedOutElsewhere : kLoggedOut;
    if (services_.showCriticalMessage && services_.text)
        services_.showCriticalMessage(services_.text(textNumber));
    if (reason == kLogoutOtherClient) statusMenu_.goToOffline();
}

void KivEventsHandler::selfUserInfo(const KivUserInfo& info) {
    blog_.setOwnNickName(info.value(QStringLiteral("nickname")));
    // The presence of the key decides, whatever its value.
    blog_.hasVimbo(info.contains(QStringLiteral("vimbo")));
    blog_.updateMessagesCount(unsigned(number(info, "unread")));
}

void KivEventsHandler::contactAdded(const KivUserInfo& info) {
    if (!services_.requests) return;
    const KivRequestRef request = services_.requests->getRequestWithId(number(info, "seq", -1));
    if (!request) return;
    if (auto* answer = answerOf<KivContactAddAnswer>(request)) {
        const int id = number(info, "id");
        const int status = number(info, "status");
        // The request remembers what was asked, because the reply brings only an id and a status.
        // Ignored contacts share the contact path and differ in the last argument; another request
        // type gets no answer but is still removed.
        if (request->requestType == RequestAddContact ||
            request->requestType == RequestAddIgnoredContact)
            answer->addContactAfterRequest(request->strParam1, request->strParam2, id, status,
                                           request->requestType == RequestAddIgnoredContact);
        else if (request->requestType == RequestAddGroup)
            answer->addGroupAfterRequest(request->strParam1, id, status);
    }
    services_.requests->delRequest(request);
}

void KivEventsHandler::contactModified(const KivUserInfo& info) {
    if (!services_.requests) return;
    const KivRequestRef request = services_.requests->getRequestWithId(number(info, "seq", -1));
    if (!request) return;
    const int status = number(info, "status");
    // Contact and group changes share one reply, so the kind of the asking object decides. An
    // object implementing both interfaces would be answered as a contact only.
    if (auto* contact = answerOf<KivContactModifyAnswer>(request))
        contact->contactModified(status, request->requestType, request->intParam1);
    else if (auto* group = answerOf<KivGroupModifyAnswer>(request))
        group->groupModified(status, request->requestType, request->intParam1);
    services_.requests->delRequest(request);
}

// The button stays disabled until contactsReceived enables it, so the two notifications belong
// together in this order. An object of another type still starts a new list, only without groups.
void KivEventsHandler::groupsReceived(const KivNotification& n) {
    statusMenu_.setStatusButtonEnabled(false);
    const auto* groups = std::get_if<QList<KivEventsGroupData>>(&n.object);
    contacts_.beginContactList(groups ? *groups : QList<KivEventsGroupData>());
}

void KivEventsHandler::contactsReceived(const KivNotification& n) {
    if (const auto* contacts = std::get_if<QList<KivEventsContactData>>(&n.object))
        contacts_.addContacts(*contacts);
    // Runs even when the object held no contacts, so the list leaves its loading state and the
    // button comes back in that case too.
    contacts_.contactsLoaded();
    // The status can be changed again once the list is in.
    statusMenu_.setStatusButtonEnabled(true);
}

void KivEventsHandler::detailsReceived(const KivNotification& n) {
    if (!services_.requests) return;
    const KivRequestRef request =
        services_.requests->getRequestWithId(number(n.userInfo, "seq", -1));
    if (!request) return;
    if (auto* answer = answerOf<KivSearchAnswer>(request)) {
        const auto* rows = std::get_if<QList<KivEventsProfileData>>(&n.object);
        // No rows still means one call, with null and the last mark, so the search learns that it
        // has ended.
        if (rows == nullptr || rows->isEmpty()) {
            answer->addSearchContactResult(nullptr, true);
        } else {
            for (qsizetype i = 0; i < rows->size(); ++i) {
                const KivContactData record = profileRecord(rows->at(i));
                // The record lives only for this call, so the pointer must not be kept. The mark
                // goes with the final row: of three rows, the one at i = 2.
                answer->addSearchContactResult(&record, i + 1 == rows->size());
            }
        }
    }
    services_.requests->delRequest(request);
}
