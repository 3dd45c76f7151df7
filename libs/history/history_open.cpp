// Opening a history file: one pass over the file in big blocks checks every
// record and builds the index of record offsets; a damaged file is saved
// beside itself and cut back to its whole records.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "atomic_file.h"
#include "history_internal.h"
#include "record_format.h"

namespace {

constexpr size_t kScanBlockSize = 1 << 18;  // stays in the cache while it is checked
constexpr int kMaxDamagedCopies = 1000;

// Fills `offsets` with the records from the start of the file up to the first
// one that is damaged or cut short. Returns the end of the last whole record,
// or -1 when the file cannot be read.
int64_t scanRecords(int fd, uint64_t fileSize, std::vector<uint64_t>* offsets) {
    unsigned char* block = static_cast<unsigned char*>(malloc(kScanBlockSize));
    if (block == nullptr) return -1;
    uint64_t pos = 0;
    uint64_t blockStart = 0;
    size_t blockLength = 0;
    bool readFailed = false;
    while (pos < fileSize) {
        uint64_t left = fileSize - pos;
        size_t prefix = left < kRecordPrefixSize ? static_cast<size_t>(left) : kRecordPrefixSize;
        if (pos + prefix > blockStart + blockLength) {
            size_t want = left < kScanBlockSize ? static_cast<size_t>(left) : kScanBlockSize;
            blockStart = pos;
            blockLength = want;
            if (!readExactly(fd, block, want, pos)) {
                readFailed = true;
                break;
            }
        }
        uint64_t size = checkedRecordSize(block + (pos - blockStart), left);
        if (size == 0) break;
        offsets->push_back(pos);
        pos += size;
    }
    free(block);
    offsets->push_back(pos);
    return readFailed ? -1 : static_cast<int64_t>(pos);
}

// Copies the whole damaged file to the first free name "<path>.damaged.<n>".
bool saveDamagedCopy(int fd, const char* path, uint64_t fileSize) {
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        std::string copyPath = std::string(path) + ".damaged." + std::to_string(n);
        if (access(copyPath.c_str(), F_OK) == 0) continue;
        AtomicFile copy(copyPath.c_str());
        copy.copyFrom(fd, 0, static_cast<off_t>(fileSize));
        return copy.commitAndClose() == 0;
    }
    return false;
}

// Builds the index; a damaged file is kept as a copy and cut back to the
// records before the damage. False when the file cannot be used.
bool indexFile(int fd, const char* path, HistoryIndex* index) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    // Room for the usual record sizes up front, bounded for huge files.
    index->offsets.reserve(static_cast<size_t>(std::min<uint64_t>(fileSize / 256, 1 << 24)) + 1);
    int64_t validEnd = scanRecords(fd, fileSize, &index->offsets);
    if (validEnd < 0) return false;
    if (static_cast<uint64_t>(validEnd) == fileSize) return true;
    if (!saveDamagedCopy(fd, path, fileSize)) return false;
    return ftruncate(fd, validEnd) == 0 && syncFile(fd) == 0;
}

bool indexFileOrFail(int fd, const char* path, HistoryIndex* index) {
    try {
        return indexFile(fd, path, index);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

TImHistory* dovOpenHistory(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') return nullptr;
    removeLeftoverTemporaries(fileName);
    int fd = open(fileName, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    HistoryIndex* index = new (std::nothrow) HistoryIndex;
    TImHistory* ph = static_cast<TImHistory*>(calloc(1, sizeof(TImHistory)));
    char* name = strdup(fileName);
    if (index == nullptr || ph == nullptr || name == nullptr ||
        !indexFileOrFail(fd, fileName, index) || index->offsets.size() - 1 > INT32_MAX) {
        close(fd);
        free(name);
        free(ph);
        delete index;
        return nullptr;
    }
    ph->filename = name;
    ph->fd = fd;
    ph->count = static_cast<int>(index->offsets.size() - 1);
    ph->index = index;
    pthread_mutex_init(&ph->mutex, nullptr);
    return ph;
}

void dovCloseHistory(TImHistory* ph) {
    if (ph == nullptr) return;
    pthread_mutex_destroy(&ph->mutex);
    if (ph->fd >= 0) close(ph->fd);
    delete ph->index;
    free(ph->filename);
    free(ph);
}

void adoptReplacement(TImHistory* ph, int fd, std::vector<uint64_t>* offsets) {
    close(ph->fd);
    ph->fd = fd;
    ph->index->offsets.swap(*offsets);
    ph->index->tailDirty = false;
    ph->count = static_cast<int>(ph->index->offsets.size() - 1);
}
