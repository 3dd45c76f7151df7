// Helpers of the settings tests.
#pragma once

#include <memory>
#include <string>

#include "file_bytes.h"
#include "imsettings.h"

namespace settingstest {

struct SettingsFree {
    void operator()(TSettings* st) const { dovSettingsFree(st); }
};
using SettingsHandle = std::unique_ptr<TSettings, SettingsFree>;

inline SettingsHandle newTree() {
    return SettingsHandle(dovSettingsInit());
}

using kivtest::fileBytes;
using kivtest::writeBytes;

// The value at `path`, or "<none>" when Get gives the default, "<null>" for NULL.
inline std::string valueAt(TSettings* st, const char* path) {
    static const char kNone[] = "<none>";
    const char* value = dovSettingsGet(st, path, kNone);
    return value == nullptr ? "<null>" : value;
}

}  // namespace settingstest
