/*
 * Builds the tray icon with its menu and turns what the user does there into signals, leaving the
 * actions to whoever is connected. When the menu is about to open, menuAboutToShow gives a
 * listener the chance to call setEntries(); a picked status comes back as entryPicked.
 */
#include "KivTrayIcon.h"

#include "KivStatusIcons.h"
#include "string_numbers.h"

KivTrayIcon::KivTrayIcon(KivTextLookup text, QObject* parent)
    : QObject(parent), text_(std::move(text)) {
    menu_.setObjectName("trayMenu");
    QAction* showWindow = menu_.addAction(text_(lng::kMainShowWindow));
    connect(showWindow, &QAction::triggered, this, &KivTrayIcon::showWindowRequested);
    statuses_.setTitle(text_(lng::kMainStatusMenu));
    menu_.addMenu(&statuses_);
    menu_.addSeparator();
    QAction* quit = menu_.addAction(text_(lng::kMainQuit));
    connect(quit, &QAction::triggered, this, &KivTrayIcon::quitRequested);
    // Tied to the outer menu, so the statuses can be refilled before their submenu is opened.
    connect(&menu_, &QMenu::aboutToShow, this, &KivTrayIcon::menuAboutToShow);

    // The tray icon doesn't own the menu. Both are members, and icon_ is declared after menu_, so
    // it is destroyed first.
    icon_.setContextMenu(&menu_);
    connect(&icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    emit showWindowRequested();
            });
    setStatus(QString(), text_(lng::kMainWindowTitle));
}

bool KivTrayIcon::available() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void KivTrayIcon::show() {
    if (available()) icon_.show();
}

void KivTrayIcon::setStatus(const QString& image, const QString& toolTip) {
    icon_.setIcon(KivStatusIcons::iconForImage(image));
    icon_.setToolTip(toolTip);
}

void KivTrayIcon::setEntries(const QList<KivStatusMenuItem>& items) {
    kivFillStatusMenu(statuses_, items,
                      [this](const KivStatusMenuItem& item) { emit entryPicked(item); });
}
