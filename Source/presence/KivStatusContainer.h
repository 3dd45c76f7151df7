// One of the five custom statuses the user defines: a user-defined status
// number with a title and a picture, shown in the menus when active.
#pragma once

#include <QString>

struct KivStatusContainer {
    static constexpr int kMaxTitleLength = 32;

    int status = 0;
    QString title;
    QString image;  // picture name without extension
    bool active = true;

    bool operator==(const KivStatusContainer&) const = default;
};
