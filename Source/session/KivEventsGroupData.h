// One group of a received contact list, copied from the core's record.
#pragma once

#include <QString>

struct KivEventsGroupData {
    QString groupName;
    quint32 groupId = 0xFFFFFFFF;     // the group's index in the received list
    quint32 groupIndex = 0xFFFFFFFF;  // its position number

    static KivEventsGroupData groupDataEvent(const QString& name, quint32 grpId, quint32 grpIdx) {
        return {name, grpId, grpIdx};
    }
    bool operator==(const KivEventsGroupData&) const = default;
};
