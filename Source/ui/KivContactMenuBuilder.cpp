/*
 * Walks the menu descriptions in their given order and creates a QAction for each entry, with the
 * title looked up by action number. Nothing is connected here: whoever shows the menu recognises
 * the chosen item by the data stored in it. The returned menu belongs to the parent widget, or to
 * the caller when the parent is null.
 */
#include "KivContactMenuBuilder.h"

#include <QMenu>

// An unknown number gives an empty title rather than an error, so a new action needs a case here
// to be readable in the menu.
QString KivContactMenuBuilder::contactItemTitle(int action) {
    switch (action) {
        case ContactSendMessage:
            return QObject::tr("Send message");
        case ContactSendSms:
            return QObject::tr("Send SMS");
        case ContactFriendship:
            return QObject::tr("Invite as a friend");
        case ContactSendMail:
            return QObject::tr("Send mail");
        case ContactProfile:
            return QObject::tr("Profile");
        case ContactHistory:
            return QObject::tr("History");
        case ContactMove:
            return QObject::tr("Move to group");
        case ContactRename:
            return QObject::tr("Rename");
        case ContactDelete:
            return QObject::tr("Delete");
        case ContactIgnore:
            return QObject::tr("Ignore");
        case ContactVisibleList:
            return QObject::tr("Visible list");
        case ContactInvisibleList:
            return QObject::tr("Invisible list");
        case ContactNotify:
            return QObject::tr("Notify about status");
        case ContactRequestAuthorization:
            return QObject::tr("Request authorization");
        case ContactAdd:
            return QObject::tr("Add to the list");
        case ContactAddEmail:
            return QObject::tr("Add an e-mail address");
        default:
            return {};
    }
}

// Group actions are plain numbers; 0 to 7 must keep the meaning they have in describeGroupMenu()
// and in the separator test of buildGroupMenu().
QString KivContactMenuBuilder::groupItemTitle(int action) {
    switch (action) {
        case 0:
            return QObject::tr("Add contact");
        case 1:
            return QObject::tr("Add group");
        case 2:
            return QObject::tr("Rename group");
        case 3:
            return QObject::tr("Delete group");
        case 4:
            return QObject::tr("Close all groups");
        case 5:
            return QObject::tr("Open all groups");
        case 6:
            return QObject::tr("Show online only");
        case 7:
            return QObject::tr("Sort by groups");
        default:
            return {};
    }
}

namespace {

// Separators between the kinds of items: talking, the contact's pages, the
// list, the marks.
bool startsSection(int action) {
    return action == ContactProfile || action == ContactMove || action == ContactIgnore ||
           action == ContactRequestAuthorization || action == ContactAdd ||
           action == ContactAddEmail;
}

}  // namespace

QMenu* KivContactMenuBuilder::buildContactMenu(const KivContactMenuDescription& description,
                                               QWidget* parent) {
    auto* menu = new QMenu(parent);
    for (const KivMenuEntry& entry : description.entries) {
        // The check for an empty menu prevents a separator at the very top when the first entry
        // starts a section.
        if (startsSection(entry.action) && !menu->isEmpty()) menu->addSeparator();
        if (entry.action == ContactMove) {
            QMenu* move = menu->addMenu(contactItemTitle(ContactMove));
            // The submenu's own action carries the move number, but its targets carry the string
            // "move". A receiver has to tell the two kinds of data apart before reading a number,
            // because toInt() on that string gives 0.
            move->menuAction()->setData(entry.action);
            for (const KivMoveTarget& target : description.moveTargets) {
                QAction* item = move->addAction(target.name);
                item->setData(QStringLiteral("move"));
                item->setProperty("groupId", target.groupId);
                item->setEnabled(entry.enabled);
            }
            // With no groups to move to, the submenu stays visible but disabled instead of opening
            // empty.
            move->setEnabled(entry.enabled && !description.moveTargets.isEmpty());
            continue;
        }
        QAction* item = menu->addAction(contactItemTitle(entry.action));
        item->setData(entry.action);
        item->setEnabled(entry.enabled);
        // Made checkable first, because a check mark counts only on a checkable action.
        item->setCheckable(entry.checkable);
        item->setChecked(entry.checked);
    }
    return menu;
}

QMenu* KivContactMenuBuilder::buildGroupMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    for (const KivMenuEntry& entry : KivContactMenu::describeGroupMenu()) {
        // Actions 4 and 6 open new sections. With the entries in numeric order this gives 0 to 3,
        // 4 and 5, then 6 and 7.
        if (entry.action == 4 || entry.action == 6) menu->addSeparator();
        menu->addAction(groupItemTitle(entry.action))->setData(entry.action);
    }
    return menu;
}
