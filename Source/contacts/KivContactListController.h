// The contacts container: the groups of the signed-in account's list and
// their contacts, what is shown and in which order (through `model()`),
// presence changes applied in batches, the queue of contacts with unseen
// events, paced profile requests, and lookups by e-mail, phone, nickname and
// id. One instance, made by the application's owner and passed by
// reference to whoever needs it (the owner's `sharedContactsContainer`).
//
// Every entry point runs on the main thread. The event-handling side calls:
//   - `loadContactList(snapshot)` inside its waiting hand-off to the main
//     thread, with a list decoded and copied on the event thread (or
//     `beginContactList` + `addContacts` + `contactsLoaded` for the two
//     notifications of a list); the wrappers are made here, on the main thread;
//   - `setContactStatus(change)` for each presence change;
//   - `addTemporaryContact(email, nick)` for a stranger who wrote;
//   - `contactWithEmail` / `contactWithPhone` to find a message's sender.
// Whether the contact list has arrived, as seen by the event thread, is the
// packet processor's own atomic flag, not kept here.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "KivContactListOptions.h"
#include "KivContactListTypes.h"
#include "KivTextLookup.h"

class KivContactListModel;
class KivContactListTableRowController;
class KivContactViewController;
class KivGroupViewController;
class KivPacedQueue;

class KivContactListController : public QObject {
    Q_OBJECT

  public:
    using Row = KivContactListTableRowController;

    // View states.
    static constexpr int kSignedOut = 0;
    static constexpr int kConnecting = 1;
    static constexpr int kLoading = 2;
    static constexpr int kSignedIn = 3;

    // `sessionUp` says whether the session with the server is up now.
    KivContactListController(KivTextLookup text, std::function<bool()> sessionUp,
                             QObject* parent = nullptr);
    ~KivContactListController() override;

    KivContactListModel& model() { return *model_; }
    const KivTextLookup& text() const { return text_; }
    const KivContactListOptions& options() const { return options_; }
    // Changed sorting or filtering rebuilds what is shown.
    void setOptions(KivContactListOptions options);

    // ---- The list ----
    // A new list: view state 2 (the old list goes), its groups, its contacts,
    // then `contactsLoaded`. Contacts of a missing regular group are left out.
    void loadContactList(const KivContactListSnapshot& snapshot);
    void beginContactList(const QList<KivEventsGroupData>& groups);
    void addContacts(const QList<KivEventsContactData>& contacts);
    // The new list is in place: view state 3, events reassigned, birthdays
    // checked when the options say so.
    void contactsLoaded();

    // False (and the group dropped) when a group with that id exists.
    bool addGroup(std::unique_ptr<Row> group);
    void removeGroup(KivGroupViewController* group);
    // The contact goes to its group (a missing special group is made first);
    // a missing regular group refuses it (null). A contact id the group holds
    // already takes the new status instead, and that contact is returned.
    KivContactViewController* addContact(std::unique_ptr<Row> contact);
    void moveContactToGroup(KivContactViewController* contact, quint32 groupId);
    // Takes the contact out of the list and gives its row to the caller, with
    // the ids of a contact that is not in the list; null when its group is
    // not found. An emptied special group goes too.
    std::unique_ptr<Row> removeContact(KivContactViewController* contact);
    // A stranger who wrote: a temporary contact (status 11) in the
    // temporary group, made when missing.
    KivContactViewController* addTemporaryContact(const QString& email, const QString& nick);
    // Call after changing a contact's names or phones: re-indexes and
    // re-sorts it.
    void contactDataChanged(KivContactViewController* contact);
    void makeAllContactsOffline();
    void deleteAllContacts();
    void expandGroup(KivGroupViewController* group, bool expanded);

    KivGroupViewController* groupWithId(quint32 groupId) const;
    // One more than the highest position below 100 in use, 0 for none.
    quint32 nextGroupIndex() const;
    const std::vector<std::unique_ptr<Row>>& groups() const { return groups_; }

    // ---- Lookups (hash indexes; the first in list order on a tie) ----
    KivContactViewController* contactWithEmail(const QString& email) const;
    // By the record's alias.
    KivContactViewController* contactWithNickname(const QString& nickname) const;
    // "+" trimmed from both ends of `phone` first.
    KivContactViewController* contactWithPhone(const QString& phone) const;
    KivContactViewController* contactWithId(quint32 contactId) const;
    std::vector<KivContactViewController*> contacts() const;

    // ---- View state ----
    void setRegisterredView(int state);
    int registeredView() const { return regState_; }
    // Rebuilds what is shown (a model reset): only for view-state and option
    // changes; single changes update rows.
    void refreshList();

    // ---- Presence ----
    // Queues a change, replacing one queued for the same e-mail. Every 5 s
    // the queue is applied while the session is up (else dropped), in slices
    // of about `sliceBudget` each (4 ms unless set) so that the main thread
    // stays free within a frame.
    void setContactStatus(const KivContactStatusChange& change);
    void setContactStatus(const KivUserInfo& info) {
        setContactStatus(KivContactStatusChange::fromUserInfo(info));
    }
    // Applies the queue now (the timer's work), starting with one slice.
    void applyContactStatuses();
    bool statusBatchRunning() const { return !applying_.empty(); }
    int pendingStatusCount() const { return static_cast<int>(pendingIndex_.size()); }
    void setSliceBudget(std::chrono::nanoseconds budget) { sliceBudget_ = budget; }
    // The longest slice so far, and a fresh start for that figure.
    std::chrono::nanoseconds longestSlice() const { return longestSlice_; }
    void resetLongestSlice() { longestSlice_ = {}; }

    // ---- Unseen events ----
    void contactHasEvent(KivContactViewController* contact, bool eventActive);
    // Asks for the conversation of the contact with the latest event.
    bool showNextEvent();
    void removeAllEvents();
    // After a new list: the current contact of each e-mail takes over the
    // events of the one it replaced.
    void reassignEvents();
    const std::vector<KivContactViewController*>& contactEvents() const { return contactEvents_; }
    int eventsCount() const { return eventsCount_; }
    bool blinkVisible(const KivContactViewController* contact) const;
    // Called by a contact when its event stack changes.
    void eventStarted(KivContactViewController* contact, bool first);
    void eventStopped(KivContactViewController* contact, bool last);

    // ---- Paced profile requests ----
    // While the session is up, one profile request every 4 s.
    void updateDetails(KivContactViewController* contact);
    // While the session is up, one birthday check every 1 s for every contact
    // of a regular group whose birthday is within the notice window.
    void checkForBirthdays();

  signals:
    void registeredViewChanged(int state);
    void listLoaded();
    void eventsCountChanged(int count);
    void attentionRequested();
    void attentionCancelled();
    // Each 0.5 s while events are unseen: the icon's and the tab's phase.
    void blinkTick(bool visible);
    void conversationRequested(const QString& email);
    // A status notice: title the contact's alias, `text` the filled format.
    void statusNotice(const QString& email, const QString& alias, const QString& text);
    void profileRequested(const QString& email);
    void birthdayCheckRequested(const QString& email);
    // A batch of presence changes has been applied to the end.
    void statusBatchApplied();

  private:
    struct IndexedKeys {
        QString email;
        QString alias;
        QStringList phones;
        quint32 contactId = 0;
    };

    KivGroupViewController* ensureSpecialGroup(quint32 groupId);
    void index(KivContactViewController* contact);
    void unindex(KivContactViewController* contact);
    KivContactViewController* firstInListOrder(
        const QVector<KivContactViewController*>* found) const;
    KivGroupViewController* groupOf(const KivContactViewController* contact) const;
    void applyNextSlice();
    void applyStatusChange(const KivContactStatusChange& change);
    void dropStatusQueues();
    void blink();
    void retireContactsWithEvents();

    KivTextLookup text_;
    std::function<bool()> sessionUp_;
    KivContactListOptions options_;
    std::unique_ptr<KivContactListModel> model_;
    int regState_ = kSignedOut;
    std::vector<std::unique_ptr<Row>> groups_;

    QHash<QString, QVector<KivContactViewController*>> byEmail_;
    QHash<QString, QVector<KivContactViewController*>> byAlias_;
    QHash<QString, QVector<KivContactViewController*>> byPhone_;
    QHash<quint32, QVector<KivContactViewController*>> byId_;
    QHash<const KivContactViewController*, IndexedKeys> indexed_;

    QTimer timerStatuses_;
    QTimer sliceTimer_;
    // Queued changes in arrival order (empty e-mail: replaced by a later
    // one) and each e-mail's place in it.
    std::vector<KivContactStatusChange> pendingOrder_;
    QHash<QString, size_t> pendingIndex_;
    std::deque<KivContactStatusChange> applying_;
    std::chrono::nanoseconds sliceBudget_ = std::chrono::milliseconds(4);
    std::chrono::nanoseconds longestSlice_{};

    QTimer timerEvents_;
    bool blinkVisible_ = true;
    std::vector<KivContactViewController*> contactEvents_;
    // Contacts of a replaced list kept while they still carry unseen events.
    std::vector<std::unique_ptr<Row>> retired_;
    int eventsCount_ = 0;
    bool attentionRequested_ = false;

    std::unique_ptr<KivPacedQueue> updateDetails_;
    std::unique_ptr<KivPacedQueue> checkBirthdays_;
};
