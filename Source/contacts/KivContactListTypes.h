// Identifiers of the contact list and the plain values in which a received
// list and a presence change travel from the core's event thread to the
// main thread (copied there by the caller, then handed over).
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

#include "KivContactData.h"
#include "KivEventsContactData.h"
#include "KivEventsGroupData.h"
#include "KivNotificationCenter.h"

namespace KivContactListIds {

// Groups the application makes for itself, with their positions.
constexpr quint32 kPhoneGroup = 103;
constexpr quint32 kNotAuthorizedGroup = 10000;
constexpr quint32 kTemporaryGroup = 10100;
constexpr quint32 kPhoneGroupPosition = 201;
constexpr quint32 kNotAuthorizedGroupPosition = 202;
constexpr quint32 kTemporaryGroupPosition = 203;
// Group id of a contact that is not in the list; no such group exists.
constexpr quint32 kNotInListGroup = 10200;
// Contact ids of a temporary contact and of one that is not in the list.
constexpr quint32 kTemporaryContact = 1000;
constexpr quint32 kNotInListContact = 2000;
// A server contact's id is its index in the server's table plus this.
constexpr quint32 kServerContactIdBase = 20;

// Regular groups come from the server: ids up to 1000 except 103.
constexpr bool isRegularGroup(quint32 groupId) {
    return groupId <= 1000 && groupId != kPhoneGroup;
}

}  // namespace KivContactListIds

// A whole received list, in the server's order, as the event thread copied it.
struct KivContactListSnapshot {
    QList<KivEventsGroupData> groups;
    QList<KivEventsContactData> contacts;
};

// The record of one received contact: e-mail, alias, visibility, the
// presence (status 12 for a phone contact) and the numbers the user added.
KivContactData contactRecord(const KivEventsContactData& entry);

// One presence change of a contact, as the status notification carries it.
struct KivContactStatusChange {
    QString email;
    uint32_t wireStatus = 0;
    QString title;
    QString description;
    QString uri;
    QString agent;

    // From the notification's keys "email", "status" (decimal, negative when
    // the top bit is set), "title", "description", "special" and "agent".
    static KivContactStatusChange fromUserInfo(const KivUserInfo& info);
};
