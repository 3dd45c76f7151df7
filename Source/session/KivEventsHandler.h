// The one observer that applies what the protocol layer reports: it updates
// the contact list, answers the pending requests, feeds the mail panel, and
// drives the status menu on connection loss, sleep and wake, session lock
// and the screen saver. Main thread.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "KivEventsContactData.h"
#include "KivEventsGroupData.h"
#include "KivIncomingMessage.h"
#include "KivNotification.h"
#include "KivRequestList.h"

class KivPersonalBlogController;
class KivSessionMonitor;
class KivStatusMenuController;

class KivEventsHandler : public QObject, public KivNotificationReceiver {
    Q_OBJECT

  public:
    // What the handler needs of the contact list.
    class ContactList {
      public:
        virtual ~ContactList() = default;
        // A presence report, applied with the next batch.
        virtual void setContactStatus(const KivUserInfo& info) = 0;
        // A new list arrives: the list empties (its loading state) and takes
        // these groups; the contacts follow, then the end of the list.
        virtual void beginContactList(const QList<KivEventsGroupData>& groups) = 0;
        virtual void addContacts(const QList<KivEventsContactData>& contacts) = 0;
        virtual void contactsLoaded() = 0;
        // Hands the message to the contact with its e-mail, or for an SMS its
        // phone number; false when there is none.
        virtual bool receiveMessage(const KivIncomingMessage& message) = 0;
        // A stranger's message that is kept: a temporary contact, in the
        // temporary group (made when missing).
        virtual void addTemporaryContact(const QString& email, const QString& nick) = 0;
        // The contact with this e-mail authorized us.
        virtual void contactAuthorized(const QString& email) = 0;
    };

    struct Options {
        bool awayLock = false;   // away while the session is locked or switched out
        bool awaySaver = false;  // away while the screen saver runs
        int antispam = 1;        // 0: strangers' messages go to the spam history
    };

    struct Services {
        KivRequestList* requests = nullptr;
        // A critical alert, one at a time with the connection's own alerts.
        std::function<void(const QString& text)> showCriticalMessage;
        std::function<Options()> options;
        std::function<QString(int)> text;
        // The toolbar's sign that new spam arrived.
        std::function<void()> newSpam;
    };

    KivEventsHandler(ContactList& contacts, KivStatusMenuController& statusMenu,
                     KivPersonalBlogController& blog, Services services, QObject* parent = nullptr);

    // Notifications posted by name only (the reachability poller's
    // "KivReconnect"), once per handler.
    void registerServerEvents(KivNotificationCenter& center);
    // Sleep, wake, lock and the screen saver, once per handler.
    void registerSystemEvents(KivSessionMonitor& monitor);

    void postNotification(const KivNotification& notification) override;
    void serverActionsHandler(const KivNotification& notification);

  private:
    void messageReceived(const KivUserInfo& info);
    void deliveryReport(const KivUserInfo& info);
    void logoutOccurs(int reason);
    void selfUserInfo(const KivUserInfo& info);
    void contactAdded(const KivUserInfo& info);
    void contactModified(const KivUserInfo& info);
    void groupsReceived(const KivNotification& notification);
    void contactsReceived(const KivNotification& notification);
    void detailsReceived(const KivNotification& notification);
    void goToAwayIf(bool enabled, bool away);
    void storeSpam(const KivIncomingMessage& message);

    ContactList& contacts_;
    KivStatusMenuController& statusMenu_;
    KivPersonalBlogController& blog_;
    Services services_;
    std::unique_ptr<KivObserverScope> observers_;
    bool systemRegistered_ = false;
};
