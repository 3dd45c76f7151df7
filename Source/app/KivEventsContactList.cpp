/*
 * Translates the events handler's calls into calls on the contacts container, wrapping each group
 * and contact record in a new row controller. It keeps no state beyond the reference to that
 * container.
 */
#include "KivEventsContactList.h"

#include "KivContactListTableRowController.h"
#include "KivContactViewController.h"

namespace {
constexpr auto kMessagePicture = "message";
}

void KivEventsContactList::beginContactList() {
    contacts_.beginContactList({});
}

void KivEventsContactList::addGroup(const KivEventsGroupData& group) {
    contacts_.addGroup(KivContactListTableRowController::controllerForGroup(
        group.groupName, group.groupId, group.groupIndex));
}

void KivEventsContactList::addContact(const KivContactData& record, quint32 contactId,
                                      quint32 groupId) {
    contacts_.addContact(
        KivContactListTableRowController::controllerForContact(record, contactId, groupId));
}

// An SMS is matched by phone, any other message by e-mail. False tells the caller that no contact
// matched and nothing was marked.
bool KivEventsContactList::receiveMessage(const KivIncomingMessage& message) {
    KivContactViewController* contact = message.isSms() ? contacts_.contactWithPhone(message.phone)
                                                        : contacts_.contactWithEmail(message.email);
    if (!contact) return false;
    contact->startAnimateOnMessage(QString::fromLatin1(kMessagePicture));
    return true;
}

// Only the e-mail and nick are passed on; the rest of the record is dropped.
void KivEventsContactList::addTemporaryContact(const KivContactData& record) {
    contacts_.addTemporaryContact(record.email(), record.nick());
}

void KivEventsContactList::contactAuthorized(const QString&) {}
