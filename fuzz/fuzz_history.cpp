// A history file of fuzzed bytes: open it, read everything, append, delete
// and merge. Every string read back must occur in the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "atomic_file.h"
#include "fuzz_support.h"
#include "imhistory.h"

namespace {

const uint8_t* fileData;
size_t fileSize;

bool in_file(const char* text) {
    return text == nullptr || memmem(fileData, fileSize, text, strlen(text)) != nullptr;
}

// Reads every record; each must come from the file. Returns the count.
int read_all_checked(TImHistory* ph) {
    TImMessage* msgs = nullptr;
    const int n = dovReadAllFromHistory(ph, &msgs);
    for (int i = 0; i < n; ++i) {
        const TImMessage& m = msgs[i];
        if (!in_file(m.email) || !in_file(m.phone) || !in_file(m.text) || !in_file(m.rtf)) abort();
    }
    dovFreeHistoryMessages(msgs, n < 0 ? 0 : n);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setAtomicFileDurable(false);
    fuzz::clear_scratch();
    const std::string path = fuzz::scratch_path("history");
    const std::string otherPath = fuzz::scratch_path("other");
    if (!fuzz::write_file(path, data, size) || !fuzz::write_file(otherPath, data, size)) abort();
    fileData = data;
    fileSize = size;

    TImHistory* ph = dovOpenHistory(path.c_str());
    if (ph == nullptr) abort();  // a damaged file still opens with what is whole
    const int before = read_all_checked(ph);
    if (before < 0 || size_t(before) * 40 > size) abort();  // a record has at least 40 bytes

    char text[] = "appended";
    TImMessage msg{};
    msg.email = text;
    msg.text = text;
    msg.time = 1;
    if (dovAddToHistory(ph, &msg) != before + 1) abort();
    // Ids are the ones stored in the file; every record with the first one goes.
    TImMessage* msgs = nullptr;
    const int now = dovReadAllFromHistory(ph, &msgs);
    unsigned int firstId = now > 0 ? msgs[0].id : 0;
    dovFreeHistoryMessages(msgs, now < 0 ? 0 : now);
    if (now != before + 1) abort();
    const int left = dovDeleteFromHistory(ph, &firstId, 1);
    if (left < 0 || left > before) abort();

    TImHistory* other = dovOpenHistory(otherPath.c_str());
    if (other == nullptr) abort();
    if (dovMergeHistories(ph, other) != 0) abort();
    dovCloseHistory(other);
    dovCloseHistory(ph);
    return 0;
}
