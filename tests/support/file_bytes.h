// Whole-file reads and writes for tests that compare file contents.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kivtest {

// The bytes of the file, empty when it cannot be read.
inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file's contents with `bytes`.
inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The names of the temporaries beside `path` ("<name>.tmp." and six characters).
inline std::vector<std::string> temporariesOf(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string prefix = file.filename().string() + ".tmp.";
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ignored))
        if (const std::string name = entry.path().filename().string();
            name.rfind(prefix, 0) == 0 && name.size() == prefix.size() + 6)
            names.push_back(name);
    return names;
}

}  // namespace kivtest
