// What the user does to the contacts and groups of the list: each change of
// the server-side list goes out as a request through the connection facade,
// recorded with a request object of its own, and the local list changes only
// when the server's answer comes back through that object. A temporary
// contact is the one exception: it is removed at once.
//
// Every entry point runs on the main thread. Windows are the widget side's:
// they call in here and follow the signals.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "KivTextLookup.h"

class KivAlertPresenter;
class KivConnection;
class KivContactListController;
class KivContactListTableRowController;
class KivContactRequest;
class KivContactViewController;
class KivGroupViewController;

class KivContactOperations : public QObject {
    Q_OBJECT
  public:
    using Row = KivContactListTableRowController;

    struct Services {
        KivConnection* connection = nullptr;
        KivContactListController* list = nullptr;
        KivAlertPresenter* alerts = nullptr;
        KivTextLookup text;
        // The signed-in account's own nick, sent with an add request.
        std::function<QString()> ownNick;
    };

    explicit KivContactOperations(Services services, QObject* parent = nullptr);
    ~KivContactOperations() override;

    // The wire flags of a visibility value: every mark it holds, so that
    // changing one mark never drops the others on the server.
    static unsigned int visibilityFlags(int visibility);
    // The visibility after toggling the visible (4) or invisible (2) list:
    // the two lists exclude each other.
    static int toggledList(int visibility, int bit);

    // Each sends a request and returns the facade's result (0 sent, else a
    // negative code); the list changes on the answer.
    int setVisibility(KivContactViewController* contact, int visibility);
    // Refusals, before anything is sent: the language string of the reason
    // (with the other contact's alias filled in), or an empty text.
    QString renameRefusal(const KivContactViewController* contact, const QString& name) const;
    int renameContact(KivContactViewController* contact, const QString& name);
    // False, with the error shown, when the request could not go out.
    bool moveToGroupWithId(KivContactViewController* contact, quint32 groupId);
    int removeContact(KivContactViewController* contact, bool deleteHistory);
    int addGroup(const QString& name);
    int renameGroup(KivGroupViewController* group, const QString& name);
    // A special group, or one still holding a contact that is not ignored,
    // is refused (string 1030 shown for the latter): false, nothing sent.
    bool removeGroup(KivGroupViewController* group);
    // Adds a contact with authorization: the nick becomes its alias; a
    // contact not in the list (given as its row) joins the not-authorized
    // group at once.
    int addContact(KivContactViewController* contact, const QString& nick, quint32 groupId,
                   const QString& message);
    int addContact(std::unique_ptr<Row> notInList, const QString& nick, quint32 groupId,
                   const QString& message);
    // The person authorized us: the contact goes to the group chosen when it
    // was added, else the first regular group.
    void contactAuthorized(KivContactViewController* contact);
    // A stranger asked us for authorization and we grant it at once, for a
    // contact already in the list.
    void grantAuthorization(KivContactViewController* contact);

    // A wake-up is refused within the same minute of the same hour and day
    // as the last one sent.
    static bool wakeupAllowed(const QDateTime& last, const QDateTime& now);
    // Sends a wake-up unless refused; true when sent.
    bool wakeup(KivContactViewController* contact, const QDateTime& now);

    // Pending requests of a list that is gone are dropped: their answers are
    // then ignored (the request list holds them weakly).
    void dropPendingRequests();
    std::size_t pendingCount() const;

    // The answers, from the request objects.
    void contactModified(KivContactRequest& request, int status, int reqType, int intParam1);
    void addContactAfterRequest(KivContactRequest& request, const QString& email,
                                const QString& nick, int id, int status, bool ignored);
    void addGroupAfterRequest(KivContactRequest& request, const QString& name, int id, int status);
    void groupModified(KivContactRequest& request, int status, int reqType, int intParam1);

  signals:
    // The modal waiting window of a move or a removal.
    void waitingShown();
    void waitingClosed();
    void contactRenamed(const QString& email, const QString& alias);
    void contactWindowsCloseRequested(const QString& email);
    void historyClearRequested(const QString& email);
    void phonesChanged(const QString& email);
    // A visibility answer was applied: the visibility lists are filled anew.
    void visibilityChanged();
    void contactAdded(const QString& email);

  private:
    KivContactRequest* newRequest(KivContactViewController* contact, KivGroupViewController* group);
    // The request went out (result >= 0) or is dropped.
    int sent(int result, KivContactRequest* request);
    bool stillKnown(const KivContactViewController* contact) const;
    void alert(int title, int text);
    void failure(int title, int status);
    void applyRemoval(KivContactViewController* contact, bool deleteHistory);
    void applyVisibility(KivContactViewController* contact, int visibility);
    // Takes the contact out of its group and puts it into `groupId`.
    void placeInGroup(KivContactViewController* contact, quint32 groupId);

    Services services_;
    // Removed contacts, kept for the windows that still show them.
    std::vector<std::unique_ptr<Row>> removed_;
    // The group each contact added through here goes to once authorized.
    QHash<const KivContactViewController*, quint32> chosenGroup_;
    // The last wake-up sent to each e-mail.
    QHash<QString, QDateTime> lastBuzz_;
};
