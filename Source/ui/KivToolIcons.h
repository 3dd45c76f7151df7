// The contact list's tool pictures, drawn in the palette's text colour so
// that they read on light and dark desktops alike.
#pragma once

#include <QIcon>
#include <QPalette>

namespace KivToolIcons {

enum class Kind { onlineOnly, sortGroups, antispam, settings };

QIcon icon(Kind kind, const QPalette& palette);

}  // namespace KivToolIcons
