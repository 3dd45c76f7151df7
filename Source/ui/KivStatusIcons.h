// Status pictures drawn for this project: one small round mark per
// application status number, crisp at every device pixel ratio.
#pragma once

#include <QIcon>

namespace KivStatusIcons {

QIcon icon(int status);
// The icon's picture at `size` logical pixels for a device pixel ratio.
QPixmap pixmap(int status, int size, qreal devicePixelRatio);

}  // namespace KivStatusIcons
