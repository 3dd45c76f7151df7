// Helpers of the settings tests.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "imsettings.h"

namespace settingstest {

struct SettingsFree {
    void operator()(TSettings* st) const { dovSettingsFree(st); }
};
using SettingsHandle = std::unique_ptr<TSettings, SettingsFree>;

inline SettingsHandle newTree() { return SettingsHandle(dovSettingsInit()); }

inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The value at `path`, or "<none>" when Get gives the default, "<null>" for NULL.
inline std::string valueAt(TSettings* st, const char* path) {
    static const char kNone[] = "<none>";
    const char* value = dovSettingsGet(st, path, kNone);
    return value == nullptr ? "<null>" : value;
}

}  // namespace settingstest
