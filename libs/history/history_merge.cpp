// Merging one history into another: the messages of the second that the
// first lacks are merged into the first by time.
#include <climits>
#include <new>
#include <unordered_map>

#include "history_internal.h"
#include "history_rewrite.h"
#include "record_format.h"

namespace {

// Marks (toDelete) every message of `b` equal to a record of ph's file and
// collects the time of every record. Only records whose time occurs in `b`
// are decoded. The number of unmarked messages, or -1.
int markKnownMessages(TImHistory* ph, TImMessage* b, int nb, std::vector<int32_t>* times) {
    std::unordered_multimap<time_t, int> byTime;
    for (int j = 0; j < nb; ++j) byTime.emplace(b[j].time, j);
    int unmarked = nb;
    size_t records = static_cast<size_t>(ph->count);
    RecordReader reader(ph->fd, ph->index->offsets, records);
    for (size_t i = 0; i < records; ++i) {
        uint64_t size = 0;
        unsigned char* record = reader.record(i, &size);
        if (record == nullptr) return -1;
        int32_t time = decodeHeader(record).time;
        times->push_back(time);
        auto candidates = byTime.equal_range(time);
        if (candidates.first == candidates.second) continue;
        TImMessage stored;
        if (!decodeRecord(record, &stored)) return -1;
        for (auto it = candidates.first; it != candidates.second; ++it) {
            TImMessage& other = b[it->second];
            if (other.toDelete == 0 && messagesEqual(&stored, &other)) {
                other.toDelete = 1;
                --unmarked;
            }
        }
        freeMessageStrings(&stored);
    }
    return unmarked;
}

int mergeInto(TImHistory* ph, TImMessage* b, int nb) {
    HistoryLock guard(ph, 1);
    if (ph->fd < 0) return -1;
    std::vector<int32_t> times;
    times.reserve(static_cast<size_t>(ph->count));
    int unmarked = markKnownMessages(ph, b, nb, &times);
    if (unmarked <= 0) return unmarked;

    // Records up to the split point stay as they are; the tail is rewritten.
    size_t a = times.size();
    size_t split = a;
    while (split > 0 && times[split - 1] > b[0].time) --split;
    uint32_t nextId = static_cast<uint32_t>(a);
    if (split < a) {
        unsigned char prefix[kRecordPrefixSize];
        if (!readExactly(ph->fd, prefix, sizeof prefix, ph->index->offsets[split])) return -1;
        nextId = decodeHeader(prefix).id;
    }

    HistoryRewrite rewrite(ph);
    if (!rewrite.copyPrefix(split)) return -1;
    RecordReader tail(ph->fd, ph->index->offsets, a);
    std::vector<unsigned char> encoded;
    size_t ia = split;
    int ib = 0;
    for (;;) {
        while (ib < nb && b[ib].toDelete != 0) ++ib;
        if (ia == a && ib == nb) break;
        uint64_t size = 0;
        unsigned char* record;
        if (ib < nb && (ia == a || b[ib].time < times[ia])) {
            size = encodedRecordSize(&b[ib]);
            if (size == 0) return -1;
            encoded.resize(static_cast<size_t>(size));
            record = encoded.data();
            encodeRecord(&b[ib], 0, static_cast<int32_t>(b[ib].time), record);
            ++ib;
        } else {
            record = tail.record(ia, &size);
            if (record == nullptr) return -1;
            ++ia;
        }
        setRecordId(record, nextId++);
        if (!rewrite.add(record, size)) return -1;
    }
    return rewrite.commit() < 0 ? -1 : 0;
}

}  // namespace

int dovMergeHistories(TImHistory* ph1, TImHistory* ph2) {
    if (ph1 == nullptr || ph2 == nullptr) return -1;
    if (ph1 == ph2) return 0;
    // The second file is read under its own lock before the first is locked,
    // so two merges in opposite directions cannot wait for each other.
    TImMessage* b = nullptr;
    int nb = dovReadAllFromHistory(ph2, &b);
    int result = nb;
    if (nb > 0) {
        try {
            result = mergeInto(ph1, b, nb);
        } catch (const std::bad_alloc&) {
            result = -1;
        }
    }
    dovFreeHistoryMessages(b, nb > 0 ? nb : 0);
    return result;
}
