// Builds the new contents of a history file in a temporary file beside it and
// puts them in place in one rename; until commit() the file is untouched.
// The caller holds the handle's mutex throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "atomic_file.h"
#include "imhistory.h"

class HistoryRewrite {
  public:
    explicit HistoryRewrite(TImHistory* ph);

    // Copies the first `records` records of the current file unchanged.
    bool copyPrefix(size_t records);
    // Adds one encoded record.
    bool add(const unsigned char* record, uint64_t size);
    // Replaces the file and the handle's index and count with the new
    // contents. The new record count, or -1 with the old file kept.
    int commit();

  private:
    TImHistory* ph_;
    AtomicFile file_;
    std::vector<uint64_t> offsets_;
    uint64_t end_;
};
