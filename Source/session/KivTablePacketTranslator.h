// Turns the two table packets, the contact list and the profile or search
// answer, into lists of plain records. Runs on the core's event thread.
#pragma once

#include <QList>

#include "KivEventsContactData.h"
#include "KivEventsGroupData.h"
#include "KivEventsProfileData.h"
#include "packet.h"

class KivTablePacketTranslator {
  public:
    static QList<KivEventsGroupData> groups(const TDovContactList& list);
    static QList<KivEventsContactData> contacts(const TDovContactList& list);
    // The rows of an answer whose status is 1; empty for any other.
    static QList<KivEventsProfileData> profiles(const TDovAnketa& anketa);
};
