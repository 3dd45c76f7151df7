// One row of a profile or directory-search answer, copied into plain values
// on the event thread; the contact record is built from it on the main
// thread. An empty text or an empty optional means "not set".
#pragma once

#include <QString>

#include <optional>

struct KivEventsProfileData {
    QString user;
    QString domain;
    QString nick;
    QString name;
    QString surname;
    std::optional<qint8> sex;
    QString birthday;        // year-month-day text
    quint32 serverTime = 0;  // the answer's reference time for the age
    QString location;
    std::optional<qint8> zodiac;
    QString phones;          // comma-joined profile numbers
    quint32 wireStatus = 9;  // 9 when the row has no status
    QString statusUri;
    QString statusTitle;
    QString statusDescription;

    bool operator==(const KivEventsProfileData&) const = default;
};
