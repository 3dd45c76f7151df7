// Small helpers shared by the fuzz targets: a private scratch directory per
// fuzzing process and whole-file writes into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A directory made with mkdtemp on first use (below $KIV_FUZZ_SCRATCH, else
// $TMPDIR, else /tmp) and removed at exit.
const std::string& scratch_dir();

// Path of `name` inside the scratch directory.
std::string scratch_path(const char* name);

// Replaces the file at path with the bytes given; false on any error.
bool write_file(const std::string& path, const uint8_t* data, size_t size);

// Removes every file of the scratch directory.
void clear_scratch();

}  // namespace fuzz
