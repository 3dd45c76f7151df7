// The settings the contact list reads: how it sorts and filters, when it
// notifies, and where a group's expanded state is kept. The owner copies
// them from the settings and hands them over whenever they change.
#pragma once

#include <QtGlobal>

#include <functional>

class KivContactViewController;

struct KivContactListOptions {
    bool onlineContactsOnly = false;  // contacts/onlineContactsOnly
    bool sortByGroups = true;         // contacts/sortByGroups
    bool sortByStatus = false;        // contacts/sortByStatus
    bool popupStatus = false;         // notifications/popup_status
    bool birthday = true;             // notifications/birthday
    bool birthdayConnect = true;      // notifications/birthday_connect
    int birthdayDaysCount = 3;        // notifications/birthday_days_count

    // The per-account "groups/<id>/expanded" value: false only for "N".
    // Unset: every group starts expanded and nothing is stored.
    std::function<bool(quint32 groupId)> groupExpanded;
    std::function<void(quint32 groupId, bool expanded)> storeGroupExpanded;
    // Fills a new contact of a server group (id below 1000, not the phone
    // contacts) from the per-account file: its "contacts/<address>/notify"
    // flag and the profile last fetched ("contacts/<address>/details/...").
    std::function<void(KivContactViewController& contact)> loadStoredDetails;
};
