// Rewrites of a history file: deleting messages, and the replacement step
// shared with merging.
#include "history_rewrite.h"

#include <climits>
#include <ctime>
#include <new>
#include <unordered_set>

#include "history_internal.h"
#include "record_format.h"

HistoryRewrite::HistoryRewrite(TImHistory* ph) : ph_(ph), file_(ph->filename), end_(0) {}

bool HistoryRewrite::copyPrefix(size_t records) {
    const std::vector<uint64_t>& old = ph_->index->offsets;
    // The index has one entry more than there are records, so `records` may equal the record
    // count. The prefix has to come before the first add.
    if (records >= old.size() || !offsets_.empty()) return false;
    offsets_.assign(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(records));
    // The start of the first record left out is also the number of bytes to copy: with offsets 0,
    // 100, 160, a prefix of one record is 100 bytes.
    end_ = old[records];
    return file_.copyFrom(ph_->fd, 0, static_cast<off_t>(end_));
}

bool HistoryRewrite::add(const unsigned char* record, uint64_t size) {
    if (offsets_.size() >= INT_MAX) return false;
    offsets_.push_back(end_);
    end_ += size;
    return file_.write(record, static_cast<size_t>(size));
}

int HistoryRewrite::commit() {
    // The closing entry marks the end of the last record. With nothing added it is a single 0,
    // which yields a count of 0.
    offsets_.push_back(end_);
    int fd = file_.commit();
    if (fd < 0) return -1;
    // Runs only once the new file is in place; it closes the old descriptor, which readers of the
    // old contents use until then.
    adoptReplacement(ph_, fd, &offsets_);
    return ph_->count;
}

namespace {

int deleteRecords(TImHistory* ph, const unsigned int* idArray, int count) {
    std::unordered_set<unsigned int> wanted(idArray, idArray + count);
    HistoryLock guard(ph, 1);
    if (ph->fd < 0) return -1;
    HistoryRewrite rewrite(ph);
    size_t records = static_cast<size_t>(ph->count);
    RecordReader reader(ph->fd, ph->index->offsets, records);
    int32_t now = static_cast<int32_t>(time(nullptr));
    int marked = 0;
    uint32_t nextId = 0;
    for (size_t i = 0; i < records; ++i) {
        uint64_t size = 0;
        unsigned char* record = reader.record(i, &size);
        if (record == nullptr) return -1;
        data_t header = decodeHeader(record);
        // At most `count` records go, even when several share a listed id: with ids 5, 5, 5 stored
        // and two ids listed, the third stays.
        if (marked < count && wanted.count(header.id) != 0) {
            ++marked;
            continue;
        }
        // Records with neither text nor RTF are dropped too, listed or not, and do not count as
        // marked.
        if (header.text_len == 0 && header.rtf_len == 0) continue;
        // Kept records are stored as an append would store them again.
        setRecordId(record, nextId++);
        if (header.time == 0) setRecordTime(record, now);
        if (!rewrite.add(record, size)) return -1;
    }
    return rewrite.commit();
}

}  // namespace

int dovDeleteFromHistory(TImHistory* ph, unsigned int* idArray, int count) {
    if (ph == nullptr || idArray == nullptr || count <= 0) return -1;
    try {
        return deleteRecords(ph, idArray, count);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int dovDeleteAllFromHistory(TImHistory* ph) {
    if (ph == nullptr) return -1;
    try {
        HistoryLock guard(ph, 1);
        if (ph->fd < 0) return -1;
        HistoryRewrite rewrite(ph);
        // Committing without adding a record leaves an empty file.
        return rewrite.commit() < 0 ? -1 : 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}
