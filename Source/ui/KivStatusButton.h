// The own-status button and its menu: the fixed statuses, the custom
// statuses between them and the entries the presence logic adds. The menu is
// asked for again each time it opens, so it always shows the stored custom
// statuses.
#pragma once

#include <QList>
#include <QMenu>
#include <QToolButton>

#include <functional>

#include "KivStatusMenuItem.h"

// Fills `menu` with `items` (a marker becomes a separator); picking one calls
// `picked` with it.
void kivFillStatusMenu(QMenu& menu, const QList<KivStatusMenuItem>& items,
                       const std::function<void(const KivStatusMenuItem& item)>& picked);

class KivStatusButton : public QToolButton {
    Q_OBJECT

  public:
    explicit KivStatusButton(QWidget* parent = nullptr);

    // A status picture's name and the title beside it.
    void setStatus(const QString& image, const QString& title);
    void setEntries(const QList<KivStatusMenuItem>& items);
    int shownStatus() const { return status_; }
    QMenu& statusMenu() { return menu_; }

  signals:
    void menuAboutToShow();
    void entryPicked(const KivStatusMenuItem& item);

  private:
    QMenu menu_;
    int status_ = 9;
};
