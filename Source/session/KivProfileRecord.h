// The contact record of one row of a profile or search answer, made from its
// plain copy on the main thread, where the record belongs to the model.
#pragma once

#include "KivContactData.h"
#include "KivEventsProfileData.h"

KivContactData profileRecord(const KivEventsProfileData& row);
