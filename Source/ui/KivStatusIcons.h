// Status pictures drawn for this project: one small round mark per
// application status number, crisp at every device pixel ratio.
#pragma once

#include <QIcon>

namespace KivStatusIcons {

QIcon icon(int status);
// The icon for a picture name of the status menus and the contact list (a
// status picture, its aligned "_a" form, or an event's picture).
QIcon iconForImage(const QString& name);
// The status a picture name stands for; 9 (offline) for names of none.
int statusForImage(const QString& name);
// The icon's picture at `size` logical pixels for a device pixel ratio.
QPixmap pixmap(int status, int size, qreal devicePixelRatio);

}  // namespace KivStatusIcons
