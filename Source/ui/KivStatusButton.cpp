#include "KivStatusButton.h"

#include "KivStatusIcons.h"

void kivFillStatusMenu(QMenu& menu, const QList<KivStatusMenuEntry>& entries,
                       const std::function<void(int, const QString&)>& picked) {
    menu.clear();
    for (const KivStatusMenuEntry& entry : entries) {
        if (entry.tag == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(KivStatusIcons::icon(entry.status), entry.title);
        action->setEnabled(entry.enabled);
        action->setData(entry.tag);
        const int tag = entry.tag;
        const QString title = entry.title;
        QObject::connect(action, &QAction::triggered, &menu,
                         [picked, tag, title] { picked(tag, title); });
    }
}

KivStatusButton::KivStatusButton(QWidget* parent) : QToolButton(parent), menu_(this) {
    setObjectName("statusButton");
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAutoRaise(true);
    setMenu(&menu_);
    connect(&menu_, &QMenu::aboutToShow, this, &KivStatusButton::menuAboutToShow);
    setStatus(9, {});
}

void KivStatusButton::setStatus(int status, const QString& title) {
    status_ = status;
    setIcon(KivStatusIcons::icon(status));
    setText(title);
    setToolTip(title);
}

void KivStatusButton::setEntries(const QList<KivStatusMenuEntry>& entries) {
    kivFillStatusMenu(menu_, entries,
                      [this](int tag, const QString& title) { emit entryPicked(tag, title); });
}
