// Reading and writing the option groups in the global data file: every key
// of a group, its default for a missing or unreadable value, and the group's
// range rules.
#pragma once

#include "KivOptionRecords.h"

class KivSettings;

namespace KivOptionGroups {

// The group as stored, with defaults where the file has no usable value. The
// proxy password is not read here (it lives in the secret store).
template <typename Record>
Record load(const KivSettings& settings);

// Sets every key of the group; the caller flushes.
template <typename Record>
void store(KivSettings& settings, const Record& record);

// The range rules a loaded group obeys, applied to a group given by a caller.
template <typename Record>
Record normalized(Record record);

}  // namespace KivOptionGroups
