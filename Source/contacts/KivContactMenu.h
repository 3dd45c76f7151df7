// The menus of a contact row and of a group row as plain descriptions: which
// items a menu holds, which are enabled and checked, and the groups of the
// move submenu. The widget side turns a description into a menu and sends the
// chosen item's action back to the operations.
#pragma once

#include <QList>
#include <QString>

class KivContactListController;
class KivContactViewController;

// The actions of a contact's menu items.
enum KivContactAction {
    ContactSendMessage = 0,
    ContactSendSms = 1,
    ContactFriendship = 2,
    ContactSendMail = 3,
    ContactProfile = 4,
    ContactHistory = 5,
    ContactMove = 6,
    ContactRename = 7,
    ContactDelete = 8,
    ContactIgnore = 9,
    ContactVisibleList = 10,
    ContactInvisibleList = 11,
    ContactNotify = 12,
    ContactRequestAuthorization = 13,
    ContactAdd = 14,
    ContactAddEmail = 15,
};

enum class KivContactMenuKind { full, unauthorized, temporary, phone };

struct KivMenuEntry {
    int action = 0;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
};

struct KivMoveTarget {
    quint32 groupId = 0;
    QString name;
};

struct KivContactMenuDescription {
    KivContactMenuKind kind = KivContactMenuKind::full;
    QList<KivMenuEntry> entries;
    // Only for the full menu.
    QList<KivMoveTarget> moveTargets;
};

namespace KivContactMenu {
// By the status shown: 10 not authorized, 11 temporary, 12 phone, else full.
KivContactMenuKind kindForStatus(int status);
// The menu of `contact`; `popupStatus` is the option that notifies about
// every contact (the per-contact mark is then moot and disabled).
KivContactMenuDescription describe(const KivContactViewController& contact,
                                   const KivContactListController& list, bool sessionUp,
                                   bool popupStatus);
// The group menu's actions 0-7, all always enabled.
QList<KivMenuEntry> describeGroupMenu();
}  // namespace KivContactMenu
