// One entry of the status menus as the window shows it: a status to pick, or
// one of the two markers that enclose the custom statuses.
#pragma once

#include <QList>
#include <QString>

struct KivStatusMenuItem {
    static constexpr int kMarkerTag = 1021;

    int tag = 0;  // a fixed entry's tag, a custom status's number, or the marker tag
    QString title;
    QString image;
    bool enabled = true;

    bool isMarker() const { return tag == kMarkerTag; }
    bool operator==(const KivStatusMenuItem&) const = default;
};

// One stored account in the account menus: its status submenu, and whether
// it is the one signed in (shown disabled).
struct KivAccountMenuEntry {
    QString account;
    bool signedIn = false;
    QList<KivStatusMenuItem> statuses;

    bool operator==(const KivAccountMenuEntry&) const = default;
};
