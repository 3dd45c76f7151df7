// Private parts of a history handle shared by the files of the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imhistory.h"

class AtomicFile;

struct HistoryIndex {
    // Start of every record, then the end of the last one: count + 1 entries.
    std::vector<uint64_t> offsets;
    // A failed append left bytes after the last record that could not be cut
    // off yet; the next append cuts them first.
    bool tailDirty = false;
};

// Takes the handle's mutex for a scope when `lock` is set.
class HistoryLock {
  public:
    HistoryLock(TImHistory* ph, int lock) : ph_(lock ? ph : nullptr) {
        if (ph_ != nullptr) pthread_mutex_lock(&ph_->mutex);
    }
    ~HistoryLock() {
        if (ph_ != nullptr) pthread_mutex_unlock(&ph_->mutex);
    }
    HistoryLock(const HistoryLock&) = delete;
    HistoryLock& operator=(const HistoryLock&) = delete;

  private:
    TImHistory* ph_;
};

// Reads whole records of an indexed file in order, in big
// blocks, so that a long run of records costs a few large reads.
class RecordReader {
  public:
    // Records up to (not including) `last` will be asked for.
    RecordReader(int fd, const std::vector<uint64_t>& offsets, size_t last);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // The bytes of record `i` (i < last, in increasing order), checked
    // again against their own lengths; NULL when they cannot be read or are
    // not a whole record. Valid until the next call.
    unsigned char* record(size_t i, uint64_t* size);

  private:
    int fd_;
    const std::vector<uint64_t>& offsets_;
    size_t last_;
    unsigned char* buffer_;
    size_t capacity_;
    uint64_t bufferStart_;
    size_t bufferLength_;
};

// Reads or writes `size` bytes at `offset` whole; false on an error or an
// early end.
bool readExactly(int fd, void* data, size_t size, uint64_t offset);
bool writeExactly(int fd, const void* data, size_t size, uint64_t offset);

// Puts a committed replacement into the handle: `fd` (from AtomicFile::commit)
// becomes its descriptor and `offsets` its index.
void adoptReplacement(TImHistory* ph, int fd, std::vector<uint64_t>* offsets);

// Frees the four strings of a message and sets them to NULL.
void freeMessageStrings(TImMessage* msg);
