// Helpers of the history tests: messages, file bytes and golden files.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "child_process.h"
#include "file_bytes.h"
#include "imhistory.h"

namespace historytest {

// A message whose strings point at the given texts (NULL for nullptr).
inline TImMessage message(const char* text, time_t time, TImDirection dir = idIn,
                          const char* email = "peer@example.org") {
    TImMessage m{};
    m.text = const_cast<char*>(text);
    m.email = const_cast<char*>(email);
    m.background = -1;
    m.dir = dir;
    m.time = time;
    return m;
}

using kivtest::fileBytes;
using kivtest::writeBytes;

inline std::string goldenBytes(const std::string& name) {
    const char* source = std::getenv("KIV_SOURCE_DIR");
    return fileBytes(std::string(source != nullptr ? source : ".") + "/tests/history/golden/" +
                     name);
}

struct HistoryCloser {
    void operator()(TImHistory* ph) const { dovCloseHistory(ph); }
};
using HistoryHandle = std::unique_ptr<TImHistory, HistoryCloser>;

// Messages returned by a read, released when the holder goes (entries past
// the number read hold no strings).
struct ReadResult {
    TImMessage* messages = nullptr;
    int count = -1;
    ~ReadResult() { dovFreeHistoryMessages(messages, count > 0 ? count : 0); }
};

// A history file in a directory of its own.
class HistoryFixtureDir {
  public:
    HistoryFixtureDir() : dir_("kiv-history") {}
    std::string path(const std::string& name = "history.vtq") const {
        return dir_.path() + "/" + name;
    }
    // A copy of a golden file in the directory, and its path.
    std::string copyOfGolden(const std::string& name) const {
        writeBytes(path(name), goldenBytes(name));
        return path(name);
    }

  private:
    kivtest::TemporaryDirectory dir_;
};

inline void readAll(TImHistory* ph, ReadResult* result) {
    result->count = dovReadAllFromHistory(ph, &result->messages);
}

// The texts of the messages read, joined by spaces, e.g. "a1 b5 a10".
inline std::string textsOf(const ReadResult& result) {
    std::string joined;
    for (int i = 0; i < result.count; ++i) {
        if (!joined.empty()) joined += ' ';
        joined += result.messages[i].text != nullptr ? result.messages[i].text : "-";
    }
    return joined;
}

}  // namespace historytest
