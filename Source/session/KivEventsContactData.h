// One contact of a received contact list, copied from the core's record into
// plain values on the event thread. The contact record itself is built from
// it on the main thread; an empty text means "not set".
#pragma once

#include <QString>

struct KivEventsContactData {
    QString email;
    QString alias;              // the nick the list gives the contact
    int visibility = 0;         // 1 ignored, 2 invisible list, 4 visible list
    bool phoneContact = false;  // status 12 and no presence fields
    quint32 wireStatus = 0;     // with the URI and title below, for other contacts
    QString statusUri;
    QString statusTitle;
    QString statusDescription;
    QString userAgent;
    QString phones;               // comma-joined numbers the user added
    quint32 userId = 0xFFFFFFFF;  // the server's contact id
    quint32 groupId = 0xFFFFFFFF;

    bool operator==(const KivEventsContactData&) const = default;
};
