// The own-status button and its menu: the fixed statuses, the custom
// statuses between them and the entries the presence logic adds. The menu is
// asked for again each time it opens, so it always shows the stored custom
// statuses.
#pragma once

#include <QList>
#include <QMenu>
#include <QToolButton>

struct KivStatusMenuEntry {
    int tag = 0;     // the menu tag handed back when picked; 0: a separator
    int status = 0;  // whose picture is shown
    QString title;
    bool enabled = true;
};

// Fills `menu` with `entries`; picking one calls `picked` with its tag and title.
void kivFillStatusMenu(QMenu& menu, const QList<KivStatusMenuEntry>& entries,
                       const std::function<void(int tag, const QString& title)>& picked);

class KivStatusButton : public QToolButton {
    Q_OBJECT

  public:
    explicit KivStatusButton(QWidget* parent = nullptr);

    void setStatus(int status, const QString& title);
    void setEntries(const QList<KivStatusMenuEntry>& entries);
    int shownStatus() const { return status_; }
    QMenu& statusMenu() { return menu_; }

  signals:
    void menuAboutToShow();
    void entryPicked(int tag, const QString& title);

  private:
    QMenu menu_;
    int status_ = 9;
};
