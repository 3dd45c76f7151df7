// The application's icon, drawn for this project (icons/kiv.svg).
#pragma once

#include <QIcon>

namespace KivAppIcon {
QIcon icon();
}
