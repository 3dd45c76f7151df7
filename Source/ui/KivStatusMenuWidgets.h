// The status menu controller's view: the main window's status button, status
// text and account menus, and the tray icon.
#pragma once

#include <QObject>

#include "KivStatusMenuController.h"
#include "KivStatusMenuView.h"

class KivMainWindow;
class KivTrayIcon;

// Two bases with separate jobs: QObject gives the signal connections a receiver that ends them on
// destruction, and KivStatusMenuView is what the controller calls. QObject has to stay first in
// the list, as moc requires.
class KivStatusMenuWidgets : public QObject, public KivStatusMenuView {
    Q_OBJECT

  public:
    KivStatusMenuWidgets(KivStatusMenuController& controller, KivMainWindow& window,
                         KivTrayIcon& tray, QObject* parent = nullptr);
    ~KivStatusMenuWidgets() override;

    void showStatus(const QString& image, const QString& title) override;
    void showTrayStatus(const QString& image, const QString& toolTip) override;
    void setStatusButtonEnabled(bool enabled) override;
    void setStatusMenu(const QList<KivStatusMenuItem>& items) override;
    void setTrayStatusMenu(const QList<KivStatusMenuItem>& items) override;
    void showStatusDescription(const QString& text, bool placeholder) override;
    void setAccountMenus(const QList<KivAccountMenuEntry>& accounts) override;
    void setSessionMenusEnabled(bool enabled) override;
    void setMainWindowTitle(const QString& title) override;
    // This and openStatusEditor() accept the controller's call and change nothing in the window or
    // tray.
    void closeSessionWindows() override {}
    void openStatusEditor() override {}

  private:
    // References to objects owned elsewhere; nothing here deletes them.
    KivStatusMenuController& controller_;
    KivMainWindow& window_;
    KivTrayIcon& tray_;
};
