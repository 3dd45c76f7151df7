// Identifiers of the contact list and the plain values in which a received
// list and a presence change travel from the core's event thread to the
// main thread (built there by the caller, copied, then handed over).
#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

#include "KivContactData.h"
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

// One group of a received list: its name, id (index in the server's table)
// and position (the top byte of its server flags).
struct KivContactListGroupEntry {
    QString groupName;
    quint32 groupId = 0xFFFFFFFFu;
    quint32 groupIndex = 0xFFFFFFFFu;
};

// One contact of a received list: the filled record, its contact id and the
// id of its group.
struct KivContactListContactEntry {
    KivContactData data;
    quint32 userId = 0xFFFFFFFFu;
    quint32 groupId = 0xFFFFFFFFu;
};

// A whole received list, in the server's order.
struct KivContactListSnapshot {
    QVector<KivContactListGroupEntry> groups;
    QVector<KivContactListContactEntry> contacts;
};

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
