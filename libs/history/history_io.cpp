// Appending and reading messages.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <new>

#include "history_internal.h"
#include "record_format.h"

namespace {

// Appends an encoded record; the caller holds the mutex.
int appendRecord(TImHistory* ph, unsigned char* record, uint64_t size) {
    // The count is returned as an int, so the file stops growing at INT_MAX records.
    if (ph->fd < 0 || ph->count == INT_MAX) return -1;
    HistoryIndex* index = ph->index;
    uint64_t end = index->offsets.back();
    if (index->tailDirty) {
        if (ftruncate(ph->fd, static_cast<off_t>(end)) != 0) return -1;
        index->tailDirty = false;
    }
    // The index grows before the file does, so running out of memory leaves the file untouched.
    // With the end at 700 and a record of 120 bytes, 820 is pushed and the record is written at
    // 700.
    try {
        index->offsets.push_back(end + size);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // The id is the record's position, known only now that the mutex keeps the count still; the
    // encoding was done earlier with 0.
    setRecordId(record, static_cast<uint32_t>(ph->count));
    if (!writeExactly(ph->fd, record, static_cast<size_t>(size), end)) {
        // A partial record would misalign every later one: cut it off.
        index->offsets.pop_back();
        if (ftruncate(ph->fd, static_cast<off_t>(end)) != 0) index->tailDirty = true;
        return -1;
    }
    return ++ph->count;
}

// Reads records [from, from + count) into `out`; the caller holds the mutex.
int readRecords(TImHistory* ph, int from, int count, TImMessage* out) {
    if (ph->fd < 0 || from < 0 || from > ph->count) return -1;
    int available = ph->count - from;
    size_t first = static_cast<size_t>(from);
    // Clamped to what exists: from = 90 and count = 50 in a history of 100 read records 90 to 99.
    // Starting exactly at the count is valid and reads 0.
    size_t last = first + static_cast<size_t>(count < available ? count : available);
    RecordReader reader(ph->fd, ph->index->offsets, last);
    int read = 0;
    for (size_t i = first; i < last; ++i) {
        uint64_t size = 0;
        unsigned char* record = reader.record(i, &size);
        // Stops at the first bad record, so the result counts an unbroken run of messages from
        // `from`.
        if (record == nullptr || !decodeRecord(record, &out[read])) break;
        ++read;
    }
    return read;
}

}  // namespace

int dovAddToHistoryEx(TImHistory* ph, const TImMessage* msg, int lock) {
    if (ph == nullptr || msg == nullptr) return -1;
    if (msg->text == nullptr && msg->rtf == nullptr) return -1;
    uint64_t size = encodedRecordSize(msg);
    if (size == 0) return -1;
    // Most messages fit the buffer on the stack.
    unsigned char small[2048];
    unsigned char* record = size <= sizeof small
                                ? small
                                : static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
    if (record == nullptr) return -1;
    time_t when = msg->time != 0 ? msg->time : time(nullptr);
    // Encoding is done before the mutex is taken, so that other threads wait only for the file
    // work.
    encodeRecord(msg, 0, static_cast<int32_t>(when), record);
    int result;
    {
        HistoryLock guard(ph, lock);
        result = appendRecord(ph, record, size);
    }
    if (record != small) free(record);
    return result;
}

int dovAddToHistory(TImHistory* ph, const TImMessage* msg) {
    return dovAddToHistoryEx(ph, msg, 1);
}

// Once the array is allocated it stays with the caller, even when -1 is returned. It is
// zero-filled, so entries past the returned number are blank, and a count of 0 still gets one
// entry.
int dovReadFromHistoryEx(TImHistory* ph, int from, int count, TImMessage** msg, int lock) {
    if (msg == nullptr) return -1;
    *msg = nullptr;
    if (count < 0) return -1;
    *msg = static_cast<TImMessage*>(calloc(count > 0 ? count : 1, sizeof(TImMessage)));
    if (*msg == nullptr || ph == nullptr) return -1;
    HistoryLock guard(ph, lock);
    return readRecords(ph, from, count, *msg);
}

int dovReadFromHistory(TImHistory* ph, int from, int count, TImMessage** msg) {
    return dovReadFromHistoryEx(ph, from, count, msg, 1);
}

int dovReadAllFromHistory(TImHistory* ph, TImMessage** msg) {
    if (ph == nullptr) return dovReadFromHistoryEx(nullptr, 0, 0, msg, 0);
    // The mutex is held from reading the count to the end of the read, so no append falls between
    // them; the inner call therefore gets lock = 0.
    HistoryLock guard(ph, 1);
    return dovReadFromHistoryEx(ph, 0, ph->count, msg, 0);
}

int dovReadBackwardFromHistory(TImHistory* ph, int count, TImMessage** msg) {
    if (ph == nullptr) return dovReadFromHistoryEx(nullptr, 0, 0, msg, 0);
    HistoryLock guard(ph, 1);
    // The newest n records come back in file order: 20 of 100 start at record 80. A negative count
    // passes through and is refused by the inner call.
    int n = count < ph->count ? count : ph->count;
    return dovReadFromHistoryEx(ph, ph->count - n, n, msg, 0);
}

time_t dovGetLastMessageTime(TImHistory* ph) {
    if (ph == nullptr) return 0;
    HistoryLock guard(ph, 1);
    if (ph->fd < 0) return 0;
    const std::vector<uint64_t>& offsets = ph->index->offsets;
    // Walks back from the newest record, reading only the fixed-size prefix of each, until one has
    // direction idIn. Records of another direction are skipped; a failed read or no match gives 0.
    for (size_t i = static_cast<size_t>(ph->count); i-- > 0;) {
        unsigned char prefix[kRecordPrefixSize];
        if (!readExactly(ph->fd, prefix, sizeof prefix, offsets[i])) return 0;
        data_t header = decodeHeader(prefix);
        if (header.dir == idIn) return header.time;
    }
    return 0;
}
