// The icon in the desktop's status area: the own status as its picture and
// tool tip, and a menu with the statuses, the contact list and quitting.
#pragma once

#include <QMenu>
#include <QSystemTrayIcon>

#include "KivStatusButton.h"
#include "KivTextLookup.h"

class KivTrayIcon : public QObject {
    Q_OBJECT

  public:
    explicit KivTrayIcon(KivTextLookup text, QObject* parent = nullptr);

    // False when the desktop has no status area; the icon is then not shown.
    bool available() const;
    void show();
    void setStatus(const QString& image, const QString& toolTip);
    void setEntries(const QList<KivStatusMenuItem>& items);
    QMenu& menu() { return menu_; }

  signals:
    void showWindowRequested();
    void quitRequested();
    void menuAboutToShow();
    void entryPicked(const KivStatusMenuItem& item);

  private:
    KivTextLookup text_;
    QMenu menu_;
    QMenu statuses_;
    QSystemTrayIcon icon_;
};
