/*
 * Loads the embedded SVG on first use, then returns shared copies.
 */
#include "KivAppIcon.h"

namespace KivAppIcon {

QIcon icon() {
    static const QIcon kIcon(QStringLiteral(":/icons/kiv.svg"));
    return kIcon;
}

}  // namespace KivAppIcon
