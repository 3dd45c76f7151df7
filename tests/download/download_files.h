// File helpers shared by the download tests.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "file_bytes.h"

// The names in a directory, to see that no temporary file was left behind.
inline std::set<std::string> namesIn(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}
