// Turns a contact's or a group's menu description into a menu: one action
// per item, tagged with its action number (the move submenu's items with
// their group id), enabled and checked as described.
#pragma once

#include <QString>

#include "KivContactMenu.h"

class QMenu;
class QWidget;

namespace KivContactMenuBuilder {
// The item's title.
QString contactItemTitle(int action);
QString groupItemTitle(int action);
// The actions carry their number as data; move targets carry "move" and
// the group id as their property "groupId".
QMenu* buildContactMenu(const KivContactMenuDescription& description, QWidget* parent);
QMenu* buildGroupMenu(QWidget* parent);
}  // namespace KivContactMenuBuilder
