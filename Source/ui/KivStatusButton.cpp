/*
 * Turns a list of status entries into menu actions and reports the picked entry back to the
 * caller. The button forwards its menu's aboutToShow signal, which gives the owner the chance to
 * call setEntries before the menu appears.
 */
#include "KivStatusButton.h"

#include "KivStatusIcons.h"

void kivFillStatusMenu(QMenu& menu, const QList<KivStatusMenuItem>& items,
                       const std::function<void(const KivStatusMenuItem&)>& picked) {
    menu.clear();
    // Starting as true drops a leading marker, and a run of markers collapses into one: marker, A,
    // marker, marker, B becomes A, separator, B.
    bool afterSeparator = true;
    for (const KivStatusMenuItem& item : items) {
        if (item.isMarker()) {
            if (!afterSeparator) menu.addSeparator();
            afterSeparator = true;
            continue;
        }
        afterSeparator = false;
        QAction* action = menu.addAction(KivStatusIcons::iconForImage(item.image), item.title);
        action->setEnabled(item.enabled);
        action->setData(item.tag);
        // The lambda copies both the callback and the item, because the list may be gone by the
        // time the action is triggered.
        QObject::connect(action, &QAction::triggered, &menu, [picked, item] { picked(item); });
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
    // Gives the button an icon before the first real status arrives, through the same lookup, so
    // status_ and the picture agree from the start.
    setStatus(QString(), {});
}

void KivStatusButton::setStatus(const QString& image, const QString& title) {
    status_ = KivStatusIcons::statusForImage(image);
    setIcon(KivStatusIcons::iconForImage(image));
    setText(title);
    setToolTip(title);
}

void KivStatusButton::setEntries(const QList<KivStatusMenuItem>& items) {
    kivFillStatusMenu(menu_, items,
                      [this](const KivStatusMenuItem& item) { emit entryPicked(item); });
}
