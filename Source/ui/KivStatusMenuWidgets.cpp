/*
 * Ties the status menu controller to the widgets in both directions. Menu openings, picked entries
 * and finished edits of the status text go from the button, tray and text field to the controller;
 * the overrides below carry its answers back into the same widgets. No status is kept here, so
 * what the user sees is what the controller last passed in. The object registers as the
 * controller's view at the end of construction and withdraws in the destructor, so the controller
 * must outlive it.
 */
#include "KivStatusMenuWidgets.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include "KivMainWindow.h"
#include "KivStatusButton.h"
#include "KivStatusIcons.h"
#include "KivTrayIcon.h"

KivStatusMenuWidgets::KivStatusMenuWidgets(KivStatusMenuController& controller,
                                           KivMainWindow& window, KivTrayIcon& tray,
                                           QObject* parent)
    : QObject(parent), controller_(controller), window_(window), tray_(tray) {
    KivStatusButton& button = window_.statusButton();
    // The entries are asked for each time the menu is about to open, not once at startup; they
    // reach the button through setStatusMenu().
    connect(&button, &KivStatusButton::menuAboutToShow, this,
            [this] { controller_.fillStatusMenu(); });
    connect(&button, &KivStatusButton::entryPicked, this, [this](const KivStatusMenuItem& item) {
        controller_.changeStatusMenuItemPressed(item);
    });
    connect(&tray_, &KivTrayIcon::menuAboutToShow, this,
            [this] { controller_.fillStatusTrayMenu(); });
    connect(&tray_, &KivTrayIcon::entryPicked, this, [this](const KivStatusMenuItem& item) {
        controller_.changeStatusMenuItemPressed(item);
    });
    QLineEdit& statusText = window_.statusTextField();
    // Return and loss of focus can both end an edit, so the modified flag decides whether there is
    // anything to send. Typing "away" and pressing Return sends it once; when the focus leaves
    // later the flag is clear and nothing is sent again.
    connect(&statusText, &QLineEdit::editingFinished, this, [this, &statusText] {
        if (statusText.isModified()) controller_.onEndStatusEditing(statusText.text());
        statusText.setModified(false);
    });
    // Comes last, so that a call from the controller would find the references and connections in
    // place.
    controller_.setView(this);
}

KivStatusMenuWidgets::~KivStatusMenuWidgets() {
    // The controller holds a plain pointer to this view; without this reset it would point at a
    // destroyed object.
    controller_.setView(nullptr);
}

void KivStatusMenuWidgets::showStatus(const QString& image, const QString& title) {
    window_.statusButton().setStatus(image, title);
}

void KivStatusMenuWidgets::showTrayStatus(const QString& image, const QString& toolTip) {
    tray_.setStatus(image, toolTip);
}

void KivStatusMenuWidgets::setStatusButtonEnabled(bool enabled) {
    window_.statusButton().setEnabled(enabled);
}

void KivStatusMenuWidgets::setStatusMenu(const QList<KivStatusMenuItem>& items) {
    window_.statusButton().setEntries(items);
}

void KivStatusMenuWidgets::setTrayStatusMenu(const QList<KivStatusMenuItem>& items) {
    tray_.setEntries(items);
}

void KivStatusMenuWidgets::showStatusDescription(const QString& text, bool placeholder) {
    QLineEdit& field = window_.statusTextField();
    QFont font = field.font();
    // Only a real, non-empty description is underlined, which sets it apart from the prompt.
    font.setUnderline(!placeholder && !text.isEmpty());
    field.setFont(font);
    // A prompt goes into the placeholder with the field itself left empty, so text() never returns
    // the prompt as if the user had typed it.
    if (placeholder) {
        field.clear();
        field.setPlaceholderText(text);
    } else {
        field.setText(text);
    }
    // Text set by the program must not count as an edit, or the next editingFinished would send it
    // to the controller.
    field.setModified(false);
}

void KivStatusMenuWidgets::setAccountMenus(const QList<KivAccountMenuEntry>& accounts) {
    QMenu& menu = window_.accountsMenu();
    menu.clear();
    for (const KivAccountMenuEntry& account : accounts) {
        QMenu* statuses = menu.addMenu(account.account);
        // An account that is already signed in keeps its submenu, greyed out, so it can't be
        // signed in a second time from here.
        statuses->setEnabled(!account.signedIn);
        for (const KivStatusMenuItem& item : account.statuses) {
            QAction* action =
                statuses->addAction(KivStatusIcons::iconForImage(item.image), item.title);
            const QString name = account.account;
            // Item and name are captured by value: the list belongs to the caller and may be gone
            // when the action fires. The controller gets a pointer to the lambda's own copy of the
            // item.
            connect(action, &QAction::triggered, this, [this, item, name] {
                controller_.loginWithAccountMenuItemPressed(&item, name);
            });
        }
    }
    menu.setEnabled(!accounts.isEmpty());
}

void KivStatusMenuWidgets::setSessionMenusEnabled(bool enabled) {
    window_.signOutAction().setEnabled(enabled);
}

void KivStatusMenuWidgets::setMainWindowTitle(const QString& title) {
    window_.setWindowTitle(title);
}
