/*
 * Derives a menu purely from current state and keeps nothing between calls. The status shown picks
 * the kind, the kind picks an ordered set of actions, and each action then gets its enabled and
 * checked state from the session, the visibility bits and the notify mark. A description is a
 * snapshot and has to be made again after a change.
 */
#include "KivContactMenu.h"

#include "KivContactListController.h"
#include "KivContactListTableRowController.h"
#include "KivContactViewController.h"
#include "KivGroupViewController.h"

namespace {

// The order given here is the order of the entries in the description.
QList<int> actionsOf(KivContactMenuKind kind) {
    switch (kind) {
        case KivContactMenuKind::full:
            return {ContactSendMessage, ContactSendSms, ContactFriendship,  ContactSendMail,
                    ContactProfile,     ContactHistory, ContactMove,        ContactRename,
                    ContactDelete,      ContactIgnore,  ContactVisibleList, ContactInvisibleList,
                    ContactNotify};
        case KivContactMenuKind::unauthorized:
            return {
                ContactSendMessage, ContactSendSms, ContactProfile, ContactHistory,
                ContactRename,      ContactDelete,  ContactIgnore,  ContactRequestAuthorization};
        case KivContactMenuKind::temporary:
            return {ContactSendMessage, ContactSendSms, ContactProfile, ContactHistory,
                    ContactDelete,      ContactIgnore,  ContactAdd};
        case KivContactMenuKind::phone:
            return {ContactSendSms, ContactProfile, ContactHistory,
                    ContactDelete,  ContactIgnore,  ContactAddEmail};
    }
    // Reached only by a value outside the enum, which gives a menu without entries.
    return {};
}

}  // namespace

KivContactMenuKind KivContactMenu::kindForStatus(int status) {
    switch (status) {
        case 10:
            return KivContactMenuKind::unauthorized;
        case 11:
            return KivContactMenuKind::temporary;
        case 12:
            return KivContactMenuKind::phone;
        default:
            return KivContactMenuKind::full;
    }
}

KivContactMenuDescription KivContactMenu::describe(const KivContactViewController& contact,
                                                   const KivContactListController& list,
                                                   bool sessionUp, bool popupStatus) {
    KivContactMenuDescription menu;
    menu.kind = kindForStatus(contact.displayStatus());
    const int visibility = contact.data().visibility();
    for (int action : actionsOf(menu.kind)) {
        KivMenuEntry entry;
        entry.action = action;
        // Signed out, only the history can be used.
        entry.enabled = sessionUp || action == ContactHistory;
        if (action == ContactVisibleList || action == ContactInvisibleList) {
            entry.checkable = true;
            // Bit 4 stands for the visible list and bit 2 for the invisible one: visibility 5
            // checks the visible item and leaves the other unchecked.
            entry.checked = (visibility & (action == ContactVisibleList ? 4 : 2)) != 0;
        } else if (action == ContactNotify) {
            entry.checkable = true;
            entry.checked = contact.notify();
            // The item keeps showing the contact's own mark even while it is disabled.
            entry.enabled = entry.enabled && !popupStatus;
        }
        menu.entries << entry;
    }
    if (menu.kind == KivContactMenuKind::full) {
        for (const auto& row : list.groups()) {
            const KivGroupViewController* group = row->group();
            // Leaves out the contact's current group, the phone group and ids from 1000 up, which
            // covers the not authorized (10000) and temporary (10100) groups.
            if (group->groupId() > 999 || group->groupId() == 103 ||
                group->groupId() == contact.groupId())
                continue;
            menu.moveTargets << KivMoveTarget{group->groupId(), group->groupName()};
        }
    }
    return menu;
}

QList<KivMenuEntry> KivContactMenu::describeGroupMenu() {
    QList<KivMenuEntry> entries;
    for (int action = 0; action <= 7; ++action) entries << KivMenuEntry{action, true, false, false};
    return entries;
}
