/*
 * Looks up the contact that a message or authorization concerns, by phone for an SMS and by email
 * otherwise, and hands it to the matching hook if one is set. An authorization for an unknown
 * contact is dropped.
 */
#include "KivContactListEvents.h"

bool KivContactListEvents::receiveMessage(const KivIncomingMessage& message) {
    KivContactViewController* contact = message.isSms() ? list_.contactWithPhone(message.phone)
                                                        : list_.contactWithEmail(message.email);
    if (contact == nullptr) return false;
    if (hooks_.receiveMessage) hooks_.receiveMessage(*contact, message);
    // True means the contact was found, even when no hook took the message.
    return true;
}

void KivContactListEvents::contactAuthorized(const QString& email) {
    if (KivContactViewController* contact = list_.contactWithEmail(email))
        if (hooks_.contactAuthorized) hooks_.contactAuthorized(*contact);
}
