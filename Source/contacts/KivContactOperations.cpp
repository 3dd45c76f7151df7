/*
 * Sends changes of the contact list to the server and applies them when the answers arrive. An
 * operation makes a KivContactRequest that remembers what the answer will need, hands it to the
 * connection and passes the result through `sent`, which deletes the request if sending failed.
 * Answers come in through `contactModified`, `addContactAfterRequest`, `addGroupAfterRequest` and
 * `groupModified`. Contacts can leave the list while a request is open, so removed ones are kept
 * in `removed_` and contact pointers are checked with `stillKnown`. A change of the list's
 * signed-in state ends all of this bookkeeping.
 */
#include "KivContactOperations.h"

#include <algorithm>

#include "KivAlertPresenter.h"
#include "KivConnection.h"
#include "KivContactListController.h"
#include "KivContactListModel.h"
#include "KivContactListTableRowController.h"
#include "KivContactRequest.h"
#include "KivContactViewController.h"
#include "KivGroupViewController.h"
#include "KivMainThread.h"

namespace {

constexpr quint32 kPhoneGroup = 103;
constexpr quint32 kNotAuthorizedGroup = 10000;
constexpr quint32 kTemporaryGroup = 10100;
constexpr quint32 kNotInListGroup = 10200;
// Flags of a modify request. Removing a phone contact sends both, 0x100001.
constexpr unsigned int kPhoneFlag = 0x100000;
constexpr unsigned int kRemovedFlag = 0x1;

// Decides which groups `removeGroup` accepts and which one `contactAuthorized` may fall back to.
bool regularGroup(quint32 groupId) {
    return groupId <= 999 && groupId != kPhoneGroup;
}

// The custom numbers as the server takes them: joined with ",", or a blank
// when there is at most one character to send.
QString phonesText(const KivContactViewController& contact) {
    const QString joined = contact.data().phones(true).join(',');
    return joined.size() <= 1 ? QStringLiteral(" ") : joined;
}

}  // namespace

KivContactOperations::KivContactOperations(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // A new list (or none) makes the contacts of pending requests stale.
    connect(services_.list, &KivContactListController::registeredViewChanged, this,
            [this](int state) {
                if (state == KivContactListController::kSignedIn) return;
                // Requests go first because they point to contacts that `removed_` may own, and
                // clearing it destroys those. `chosenGroup_` is keyed by the same addresses, so an
                // entry left behind could be taken for a new contact at a reused address.
                dropPendingRequests();
                removed_.clear();
                chosenGroup_.clear();
            });
    // Nothing answers once the session is down.
    connect(services_.connection, &KivConnection::timersSwitched, this, [this](bool on) {
        // Only the requests go here; removed contacts and chosen groups stay until the list's
        // state changes.
        if (!on) dropPendingRequests();
    });
}

KivContactOperations::~KivContactOperations() = default;

// Translates the visibility bits into the server's flags. Bits 1, 2 and 4 add 0x30, 0x04 and 0x08,
// so visibility 5 gives 0x38; other bits are ignored.
unsigned int KivContactOperations::visibilityFlags(int visibility) {
    unsigned int flags = 0;
    if (visibility & 1) flags |= 0x30;
    if (visibility & 2) flags |= 0x04;
    if (visibility & 4) flags |= 0x08;
    return flags;
}

// Switches the visible (4) or invisible (2) bit. Setting one clears the other, while the ignored
// bit (1) is kept: visibility 3 with bit 4 becomes 5, and the same call again gives 1.
int KivContactOperations::toggledList(int visibility, int bit) {
    if (visibility & bit) return visibility & ~bit;
    const int other = bit == 4 ? 2 : 4;
    return (visibility | bit) & ~other;
}

KivContactRequest* KivContactOperations::newRequest(KivContactViewController* contact,
                                                    KivGroupViewController* group) {
    return new KivContactRequest(*this, contact, group);
}

// Takes over the request when sending failed: a negative result means no answer will come, so the
// request is deleted and must not be used afterwards. Results of 0 and above all become 0, so
// callers need only compare with 0.
int KivContactOperations::sent(int result, KivContactRequest* request) {
    if (result < 0) delete request;
    return result < 0 ? result : 0;
}

// No separate list of open requests is kept. They are the direct children of this object, so a
// deleted request leaves the count by itself.
std::size_t KivContactOperations::pendingCount() const {
    return findChildren<KivContactRequest*>(Qt::FindDirectChildrenOnly).size();
}

void KivContactOperations::dropPendingRequests() {
    // Collected into a list of their own before deletion, since each deletion changes the children
    // of this object.
    const auto pending = findChildren<KivContactRequest*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(pending);
    // No answer will close the waiting window now.
    if (!pending.isEmpty()) emit waitingClosed();
}

// Compares addresses and never reads through `contact`, so it can be asked about a pointer whose
// contact may be gone. Removed contacts and those held by an open request count as known, as well
// as those in the list; null does not.
bool KivContactOperations::stillKnown(const KivContactViewController* contact) const {
    if (!contact) return false;
    for (const auto& row : removed_)
        if (row->contact() == contact) return true;
    for (const auto* request : findChildren<KivContactRequest*>(Qt::FindDirectChildrenOnly))
        if (request->pending() && request->pending()->contact() == contact) return true;
    const auto contacts = services_.list->contacts();
    return std::find(contacts.begin(), contacts.end(), contact) != contacts.end();
}

void KivContactOperations::alert(int title, int text) {
    // Without a presenter the message is dropped. The answer callback is empty because a single
    // button leaves nothing to decide.
    if (!services_.alerts) return;
    KivAlert a;
    a.title = services_.text(uint16_t(title));
    a.text = services_.text(uint16_t(text));
    a.buttons = QStringList{services_.text(1)};
    services_.alerts->present(a, [](const KivAlertAnswer&) {});
}

// Has a text for status 1 and 2 only. Success and other codes show nothing, so the answer handlers
// can call it without testing the status first.
void KivContactOperations::failure(int title, int status) {
    if (status == 1) alert(title, 1009);
    if (status == 2) alert(title, 1010);
}

// ---- Requests ----

int KivContactOperations::setVisibility(KivContactViewController* contact, int visibility) {
    assertMainThread();
    const unsigned int flags = visibilityFlags(visibility);
    const KivContactData& data = contact->data();
    KivContactRequest* request = newRequest(contact, nullptr);
    request->pendingGroupId = visibility;
    KivConnection& connection = *services_.connection;
    if (contact->groupId() == kTemporaryGroup) {
        // A stranger is added to the list carrying the marks.
        return sent(
            connection.addContact(data.email(), 0, flags, data.alias(), {},
                                  services_.ownNick ? services_.ownNick() : QString(), request),
            request);
    }
    // A phone contact is sent with an empty e-mail and the phone flag, and its numbers are joined
    // without the blank that `phonesText` puts in for a missing number.
    if (contact->groupId() == kPhoneGroup)
        return sent(connection.modifyContact(int(contact->contactId()), int(contact->groupId()),
                                             flags | kPhoneFlag, QString(), data.alias(),
                                             data.phones(true).join(','), 11, visibility, request),
                    request);
    // Type 11 and the visibility match what `contactModified` reads as `reqType` and `intParam1`.
    // The contact itself keeps its old visibility until that answer.
    return sent(connection.modifyContact(int(contact->contactId()), int(contact->groupId()), flags,
                                         data.email(), data.alias(), phonesText(*contact), 11,
                                         visibility, request),
                request);
}

// An empty result means the name can be used. Finding the contact itself is no refusal, so it may
// keep its own name. `renameContact` does not ask this, so the caller has to do it beforehand.
QString KivContactOperations::renameRefusal(const KivContactViewController* contact,
                                            const QString& name) const {
    const KivContactViewController* other = services_.list->contactWithNickname(name);
    if (other && other != contact) return services_.text(1041).arg(other->data().alias());
    return {};
}

int KivContactOperations::renameContact(KivContactViewController* contact, const QString& name) {
    assertMainThread();
    KivContactRequest* request = newRequest(contact, nullptr);
    // The answer handler takes the new alias from here; until then the contact keeps its old one.
    request->pendingName = name;
    return sent(
        services_.connection->renameContact(int(contact->contactId()), int(contact->groupId()),
                                            contact->data().email(), name, {}, request),
        request);
}

bool KivContactOperations::moveToGroupWithId(KivContactViewController* contact, quint32 groupId) {
    assertMainThread();
    KivContactRequest* request = newRequest(contact, nullptr);
    request->pendingGroupId = groupId;
    const int result = sent(services_.connection->moveToGroup(
                                int(contact->contactId()), int(groupId), contact->data().email(),
                                contact->data().alias(), contact->data().phones(true), request),
                            request);
    // A failed send leaves the contact without a move mark and opens no waiting window.
    if (result != 0) {
        services_.connection->showErrorMessage(result);
        return false;
    }
    // Marks the move as under way. `contactModified` moves the contact only while this is 0 or
    // more, and sets it back to -1 with either outcome.
    contact->setNewGroupId(groupId);
    emit waitingShown();
    return true;
}

int KivContactOperations::removeContact(KivContactViewController* contact, bool deleteHistory) {
    assertMainThread();
    // A temporary contact is taken out at once, with no request and no waiting window.
    if (contact->groupId() == kTemporaryGroup) {
        applyRemoval(contact, deleteHistory);
        return 0;
    }
    KivContactRequest* request = newRequest(contact, nullptr);
    const KivContactData& data = contact->data();
    const bool phone = contact->groupId() == kPhoneGroup;
    // The history choice travels as 1 or 0 and is read back as `intParam1` under type 9. Only then
    // does the contact leave the list, so a refused removal changes nothing.
    const int result =
        sent(services_.connection->modifyContact(int(contact->contactId()), int(contact->groupId()),
                                                 phone ? kPhoneFlag | kRemovedFlag : kRemovedFlag,
                                                 phone ? QString() : data.email(), data.alias(),
                                                 phone ? QString() : QStringLiteral(" "), 9,
                                                 deleteHistory ? 1 : 0, request),
             request);
    // The waiting window opens only when an answer can be expected, since the answer, or dropping
    // the requests, is what closes it.
    if (result != 0)
        services_.connection->showErrorMessage(result);
    else
        emit waitingShown();
    return result;
}

int KivContactOperations::addGroup(const QString& name) {
    assertMainThread();
    const quint32 position = services_.list->nextGroupIndex();
    KivContactRequest* request = newRequest(nullptr, nullptr);
    request->pendingName = name;
    // The new group waits inside the request, outside the list, under an id that no listed group
    // has. `addGroupAfterRequest` reads its position, so the list uses the same one that was sent
    // to the server.
    request->setPending(Row::controllerForGroup(name, kNotInListGroup, position));
    return sent(services_.connection->addGroup(name, int(position), request), request);
}

int KivContactOperations::renameGroup(KivGroupViewController* group, const QString& name) {
    assertMainThread();
    KivContactRequest* request = newRequest(nullptr, group);
    const int result = sent(services_.connection->modifyGroup(int(group->groupId()), 8, name,
                                                              int(group->groupIndex()), request),
                            request);
    // The new name is parked beside the shown one and replaces it in `groupModified`. It is set
    // only after a successful send.
    if (result == 0) group->setFutureGroupName(name);
    return result;
}

// Refuses a group that is not regular silently, and one that still has contacts with a message.
// True means only that the request went out; the group leaves the list when the server agrees.
bool KivContactOperations::removeGroup(KivGroupViewController* group) {
    assertMainThread();
    if (!regularGroup(group->groupId())) return false;
    if (group->contactsCount(false) >= 1) {
        services_.connection->alerts().showCriticalMessage(services_.text(1030));
        return false;
    }
    KivContactRequest* request = newRequest(nullptr, group);
    return sent(services_.connection->modifyGroup(int(group->groupId()), 10, group->groupName(),
                                                  int(group->groupIndex()), request),
                request) == 0;
}

int KivContactOperations::addContact(KivContactViewController* contact, const QString& nick,
                                     quint32 groupId, const QString& message) {
    assertMainThread();
    // The alias changes ahead of the answer, and the list is told at once so that it can follow.
    contact->data().setAlias(nick);
    services_.list->contactDataChanged(contact);
    KivContactRequest* request = newRequest(contact, nullptr);
    // Not applied on the answer to the add: the contact first waits in the not authorized group,
    // and `contactAuthorized` places it here later.
    request->pendingGroupId = groupId;
    const QString text = message.isEmpty() ? services_.text(500) : message;
    return sent(services_.connection->addContact(
                    contact->data().email(), int(groupId), 0, nick, text,
                    services_.ownNick ? services_.ownNick() : QString(), request),
                request);
}

// Takes ownership of a contact from outside the list and files it as not authorized before asking
// the server, so that the answer finds it among the known contacts.
int KivContactOperations::addContact(std::unique_ptr<Row> notInList, const QString& nick,
                                     quint32 groupId, const QString& message) {
    KivContactViewController* contact = notInList->contact();
    contact->setGroupId(kNotAuthorizedGroup);
    contact->data().setAlias(nick);
    // The row is given away here, so the code goes on with the pointer the list returns. Null
    // means the list did not take it, and no request is sent.
    contact = services_.list->addContact(std::move(notInList));
    if (!contact) return DOV_WRONG_PARAMETER;
    return addContact(contact, nick, groupId, message);
}

// Moves a newly authorized contact to its chosen group. The choice is used up by `take`, and the
// 64-bit target leaves room for -1 beside every group id.
void KivContactOperations::contactAuthorized(KivContactViewController* contact) {
    assertMainThread();
    // The group chosen when the contact was added is known only to that
    // request; an authorized contact without one goes to the first regular
    // group rather than vanishing.
    qint64 target = chosenGroup_.contains(contact) ? qint64(chosenGroup_.take(contact)) : -1;
    // The chosen group may have been removed since, which is treated like no choice. If there is
    // no regular group either, the target stays -1 and the contact remains where it is.
    if (target < 0 || !services_.list->groupWithId(quint32(target))) {
        target = -1;
        for (const auto& row : services_.list->groups())
            if (regularGroup(row->group()->groupId())) {
                target = row->group()->groupId();
                break;
            }
    }
    if (target >= 0 && quint32(target) != contact->groupId())
        placeInGroup(contact, quint32(target));
}

void KivContactOperations::grantAuthorization(KivContactViewController* contact) {
    services_.connection->authorize(contact->data().email());
}

// Changes a contact's group by taking its row out and adding it again, so its group id never
// changes while the list holds it. The contact id is saved first and restored, whatever the
// removal does to it. If the list returns no row, nothing is changed.
void KivContactOperations::placeInGroup(KivContactViewController* contact, quint32 groupId) {
    const quint32 id = contact->contactId();
    std::unique_ptr<Row> row = services_.list->removeContact(contact);
    if (!row) return;
    contact->setGroupId(groupId);
    contact->setContactId(id);
    services_.list->addContact(std::move(row));
}

// Refuses a second call within 60 seconds inside the same clock hour. From 10:15:30 to 10:16:10 is
// 970 - 930 = 40, so it is refused; from 10:59:50 to 11:00:05 the hour differs, so it is allowed.
// A clock set back within the hour gives a negative difference and is refused too.
bool KivContactOperations::wakeupAllowed(const QDateTime& last, const QDateTime& now) {
    if (!last.isValid()) return true;
    const bool sameHour = last.date() == now.date() && last.time().hour() == now.time().hour();
    const int since = (now.time().minute() * 60 + now.time().second()) -
                      (last.time().minute() * 60 + last.time().second());
    return !(sameHour && since < 60);
}

bool KivContactOperations::wakeup(KivContactViewController* contact, const QDateTime& now) {
    const QString email = contact->data().email();
    // An address not called before yields an invalid time, which is allowed.
    if (!wakeupAllowed(lastBuzz_.value(email), now)) return false;
    if (services_.connection->wakeup(email) < 0) return false;
    // Recorded only after a successful call, so a failed one does not start the waiting time.
    lastBuzz_.insert(email, now);
    return true;
}

// ---- Answers ----

void KivContactOperations::applyRemoval(KivContactViewController* contact, bool deleteHistory) {
    const QString email = contact->data().email();
    if (deleteHistory) emit historyClearRequested(email);
    std::unique_ptr<Row> row = services_.list->removeContact(contact);
    emit contactWindowsCloseRequested(email);
    // Kept rather than destroyed, because open requests may still point to this contact and their
    // answers look it up through `stillKnown`.
    if (row) removed_.push_back(std::move(row));
}

void KivContactOperations::applyVisibility(KivContactViewController* contact, int visibility) {
    // Must be worked out before the old value is overwritten. From 4 to 1 the differing bits are
    // 5, which include bit 1, so the whole list is refreshed; from 2 to 4 they are 6, and only
    // this contact's row is updated.
    const bool ignoredChanged = (contact->data().visibility() ^ visibility) & 1;
    contact->data().setVisibility(visibility);
    if (visibility == 1) emit contactWindowsCloseRequested(contact->data().email());
    if (ignoredChanged)
        services_.list->refreshList();
    else
        services_.list->model().contactChanged(contact);
    emit visibilityChanged();
}

void KivContactOperations::contactModified(KivContactRequest& request, int status, int reqType,
                                           int intParam1) {
    KivContactViewController* contact = request.contact();
    // Comes before the first use of `contact`, which may have been destroyed since the request was
    // sent.
    if (reqType < 4 || reqType > 11 || !stillKnown(contact)) return;
    switch (reqType) {
        case 4:
            if (status == 0) {
                emit phonesChanged(contact->data().email());
                services_.list->model().contactChanged(contact);
            }
            failure(1005, status);
            break;
        case 6:
            // `placeInGroup` keeps the same contact object, so the pointer is still good for the
            // reset below.
            if (status == 0 && contact->newGroupId() >= 0)
                placeInGroup(contact, quint32(request.pendingGroupId));
            failure(1004, status);
            contact->setNewGroupId(-1);
            emit waitingClosed();
            break;
        case 7:
            if (status == 0) {
                contact->data().setAlias(request.pendingName);
                services_.list->contactDataChanged(contact);
                emit contactRenamed(contact->data().email(), request.pendingName);
            }
            failure(1003, status);
            break;
        case 9:
            // The contact moves to `removed_` instead of being destroyed, so it outlives this
            // call.
            if (status == 0) applyRemoval(contact, intParam1 != 0);
            failure(1002, status);
            emit waitingClosed();
            break;
        case 11:
            if (status == 0) applyVisibility(contact, intParam1);
            failure(1006, status);
            break;
        default:
            break;
    }
}

void KivContactOperations::addContactAfterRequest(KivContactRequest& request, const QString& email,
                                                  const QString& nick, int id, int status,
                                                  bool ignored) {
    // Ownership moves to this function, so when the add failed, a contact that was never in the
    // list is destroyed on return.
    std::unique_ptr<Row> pendingRow = request.takePending();
    KivContactViewController* contact = pendingRow ? pendingRow->contact() : request.contact();
    // A contact held by the pending row is certainly alive; one known only by the request's
    // pointer has to be looked up.
    if (!contact || (!pendingRow && !stillKnown(contact))) return;
    if (status != 0) {
        // Status 5 is reported only for a contact outside the not authorized group. Apart from 1
        // and 2, the remaining codes end silently.
        if (status == 5 && contact->groupId() != kNotAuthorizedGroup) alert(1001, 1011);
        if (status == 1 || status == 2) failure(1001, status);
        return;
    }
    if (email.isEmpty()) {
        // A new phone contact: it joins the phone group (made when missing).
        if (!pendingRow) pendingRow = services_.list->removeContact(contact);
        if (!pendingRow) return;
        contact->setGroupId(kPhoneGroup);
        contact->setContactId(quint32(id));
        services_.list->addContact(std::move(pendingRow));
        return;
    }
    // Read now because the group id is overwritten below.
    const bool wasStranger = contact->groupId() == kTemporaryGroup;
    std::unique_ptr<Row> row = services_.list->removeContact(contact);
    if (!row) return;
    contact->data().setAlias(nick);
    contact->setContactId(quint32(id));
    contact->setGroupId(kNotAuthorizedGroup);
    if (!ignored && request.pendingGroupId >= 0)
        chosenGroup_.insert(contact, quint32(request.pendingGroupId));
    services_.list->addContact(std::move(row));
    // An ignored contact gets visibility 1 and stops here: no authorization is granted and
    // `contactAdded` is not emitted.
    if (ignored) {
        applyVisibility(contact, 1);
        return;
    }
    // A stranger who asked us gets our authorization with the add.
    if (wasStranger) grantAuthorization(contact);
    emit contactAdded(email);
}

void KivContactOperations::addGroupAfterRequest(KivContactRequest& request, const QString& name,
                                                int id, int status) {
    // Indexed by status. The zeros are never used, since only 1, 2, 5 and 6 reach the alert: 5
    // gives text 1011 and 6 gives 1031.
    static const int texts[] = {0, 1009, 1010, 0, 0, 1011, 1031};
    if (status == 0) {
        std::unique_ptr<Row> pendingRow = request.takePending();
        const quint32 position =
            pendingRow ? pendingRow->group()->groupIndex() : services_.list->nextGroupIndex();
        // A fresh row is made because the waiting one carries the placeholder id. Only a null name
        // falls back to the requested one; an empty but non-null name is taken as it is.
        services_.list->addGroup(Row::controllerForGroup(name.isNull() ? request.pendingName : name,
                                                         quint32(id), position));
    } else if (status == 1 || status == 2 || status == 5 || status == 6) {
        alert(1001, texts[status]);
    }
}

void KivContactOperations::groupModified(KivContactRequest& request, int status, int reqType,
                                         int /*intParam1*/) {
    KivGroupViewController* group = request.group();
    if (reqType != 8 && reqType != 10) return;
    if (!group || services_.list->groupWithId(group->groupId()) != group) return;
    if (status == 0 && reqType == 8) {
        // The parked name has to be copied before it is cleared, and the model is told last so
        // that it reads the new title.
        group->setGroupName(group->futureGroupName());
        group->setFutureGroupName({});
        services_.list->model().groupChanged(group);
    } else if (status == 0 && reqType == 10) {
        services_.list->removeGroup(group);
    }
    failure(1003, status);
}
