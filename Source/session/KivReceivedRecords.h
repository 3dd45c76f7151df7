// Contact records made from the plain copies of a received contact list or
// profile answer. Main thread: the records belong to the model there.
#pragma once

#include "KivContactData.h"
#include "KivEventsContactData.h"
#include "KivEventsProfileData.h"

namespace KivReceivedRecords {

KivContactData contactRecord(const KivEventsContactData& entry);
KivContactData profileRecord(const KivEventsProfileData& row);

}  // namespace KivReceivedRecords
