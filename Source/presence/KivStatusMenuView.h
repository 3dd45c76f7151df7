// The status button, its menu, the status-bar icon's menu, the status text
// field and the account menus, as the status menu controller drives them.
#pragma once

#include <QList>
#include <QString>

#include "KivStatusMenuItem.h"

class KivStatusMenuView {
  public:
    virtual ~KivStatusMenuView() = default;
    // The status button: its aligned picture and title.
    virtual void showStatus(const QString& image, const QString& title) = 0;
    // The status-bar icon: its picture and tool tip.
    virtual void showTrayStatus(const QString& image, const QString& toolTip) = 0;
    virtual void setStatusButtonEnabled(bool enabled) = 0;
    // The entries of the status menu and of the status-bar menu, in order.
    virtual void setStatusMenu(const QList<KivStatusMenuItem>& items) = 0;
    virtual void setTrayStatusMenu(const QList<KivStatusMenuItem>& items) = 0;
    // The status text field: the text underlined, or the placeholder plain.
    virtual void showStatusDescription(const QString& text, bool placeholder) = 0;
    // The sign-in menu (each account with its status submenu) and the
    // remove-account menu.
    virtual void setAccountMenus(const QList<KivAccountMenuEntry>& accounts) = 0;
    // Entries that need a session (send, search, add contact, ...).
    virtual void setSessionMenusEnabled(bool enabled) = 0;
    virtual void setMainWindowTitle(const QString& title) = 0;
    // The windows that only make sense signed in: the custom-status editor,
    // the phone-contact window, the visibility lists.
    virtual void closeSessionWindows() = 0;
    virtual void openStatusEditor() = 0;
};
