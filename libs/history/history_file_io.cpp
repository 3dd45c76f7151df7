// Positioned whole reads and writes, and block-wise reading of records.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "history_internal.h"
#include "record_format.h"

namespace {

constexpr size_t kBlockSize = 1 << 20;

// Repeats a positioned read or write until all `size` bytes are done.
template <typename Byte, typename Transfer>
bool transferExactly(Transfer transfer, int fd, Byte* p, size_t size, uint64_t offset) {
    while (size > 0) {
        ssize_t n = transfer(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the end of the file on a read, so a short file fails here instead of looping
        // forever.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

}  // namespace

bool readExactly(int fd, void* data, size_t size, uint64_t offset) {
    return transferExactly(pread, fd, static_cast<unsigned char*>(data), size, offset);
}

bool writeExactly(int fd, const void* data, size_t size, uint64_t offset) {
    return transferExactly(pwrite, fd, static_cast<const unsigned char*>(data), size, offset);
}

// `offsets` is kept by reference, so the vector must outlive the reader and stay unchanged. Its
// final entry is an end and not a start, so `last` is clamped to the record count: 3 offsets allow
// at most 2 records.
RecordReader::RecordReader(int fd, const std::vector<uint64_t>& offsets, size_t last)
    : fd_(fd),
      offsets_(offsets),
      last_(offsets.empty() || last < offsets.size() ? last : offsets.size() - 1),
      buffer_(nullptr),
      capacity_(0),
      bufferStart_(0),
      bufferLength_(0) {}

RecordReader::~RecordReader() {
    free(buffer_);
}

unsigned char* RecordReader::record(size_t i, uint64_t* size) {
    if (i >= last_ || i + 1 >= offsets_.size()) return nullptr;
    uint64_t start = offsets_[i];
    uint64_t end = offsets_[i + 1];
    if (end < start || end - start > SIZE_MAX) return nullptr;
    // The buffer holds one window of the file. With offsets 0, 300, 700 and last = 2, record 0
    // reads all 700 bytes and record 1 is then served from byte 300 of the buffer without a read.
    if (start < bufferStart_ || end > bufferStart_ + bufferLength_) {
        // Read ahead up to the end of the last record wanted, a block at most,
        // but always the whole record.
        uint64_t want = offsets_[last_] - start;
        if (want > kBlockSize) want = kBlockSize;
        if (want < end - start) want = end - start;
        if (want > capacity_) {
            void* grown = realloc(buffer_, static_cast<size_t>(want));
            if (grown == nullptr) return nullptr;
            buffer_ = static_cast<unsigned char*>(grown);
            capacity_ = static_cast<size_t>(want);
        }
        // The window is emptied first, because a failed read may have overwritten part of the
        // buffer and a later call must not take those bytes for the old window.
        bufferLength_ = 0;
        if (!readExactly(fd_, buffer_, static_cast<size_t>(want), start)) return nullptr;
        bufferStart_ = start;
        bufferLength_ = static_cast<size_t>(want);
    }
    unsigned char* bytes = buffer_ + (start - bufferStart_);
    // The length stored in the record must agree with the index, or the caller would decode past
    // or short of it.
    if (checkedRecordSize(bytes, end - start) != end - start) return nullptr;
    *size = end - start;
    return bytes;
}
