// A request sent to the server whose answer comes later, on another thread:
// what was asked, by whom, and the sequence number the answer carries back.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

enum KivRequestType {
    RequestAddContact = 0,
    RequestAddGroup = 1,
    RequestMessage = 2,
    RequestSearch = 3,
    RequestPhones = 4,
    RequestMoveContact = 6,
    RequestRenameContact = 7,
    RequestRenameGroup = 8,
    RequestRemoveContact = 9,
    RequestRemoveGroup = 10,
    RequestVisibility = 11,
    RequestWebSession = 13,
    RequestAddIgnoredContact = 14,
};

struct KivProtocolRequest {
    // Who asked; null once that object is gone (the answer is then dropped).
    QPointer<QObject> object;
    int requestType = 0;
    // Sequence number of the outgoing packet; the answer's seq.
    int reqId = 0;
    // Null when not given.
    QString strParam1;
    QString strParam2;
    int intParam1 = 0;
};
