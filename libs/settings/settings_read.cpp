// Reading a settings file into a tree, byte by byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "imsettings.h"

#include "atomic_file.h"

namespace {

constexpr size_t kFirstCapacity = 512;

// A text buffer that stays terminated and doubles when full, so that a line
// of any length costs time in proportion to its length.
class TextBuffer {
  public:
    TextBuffer() = default;
    ~TextBuffer() { free(data_); }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    bool push(int c) {
        if (length_ + 1 >= capacity_) {
            if (capacity_ > SIZE_MAX / 2) return false;
            const size_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
            char* grown = static_cast<char*>(realloc(data_, capacity));
            if (grown == nullptr) return false;
            data_ = grown;
            capacity_ = capacity;
        }
        data_[length_++] = static_cast<char>(c);
        data_[length_] = '\0';
        return true;
    }
    bool empty() const { return length_ == 0; }
    const char* text() const { return data_ != nullptr ? data_ : ""; }
    void clear() {
        length_ = 0;
        if (data_ != nullptr) data_[0] = '\0';
    }

  private:
    char* data_ = nullptr;
    size_t length_ = 0;
    size_t capacity_ = 0;
};

bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int unescape(int c) {
    switch (c) {
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'n':
            return '\n';
        default:
            return c;
    }
}

// Reads a value up to the end of its line; false when memory runs out.
bool readValue(FILE* file, TextBuffer* value) {
    for (;;) {
        int c = getc(file);
        if (c == EOF || c == '\n') return true;
        if (c == '\\') {
            c = getc(file);
            if (c == EOF) return true;
            c = unescape(c);
        }
        if (!value->push(c)) return false;
    }
}

void skipComment(FILE* file) {
    int c;
    do {
        c = getc(file);
    } while (c != EOF && c != '\n');
}

// A key cut off by the end of the file is stored with an empty value, but it
// never replaces the value an earlier, whole line gave to the same key.
void storeUnfinishedKey(TSettings* st, const char* key) {
    static const char kAbsent[] = "";
    if (dovSettingsGet(st, key, kAbsent) == kAbsent) dovSettingsSet(st, key, "");
}

int parse(FILE* file, TSettings* st) {
    TextBuffer key;
    TextBuffer value;
    bool damaged = false;
    for (;;) {
        int c = getc(file);
        if (c == EOF) {
            if (ferror(file)) return -1;
            if (!key.empty()) storeUnfinishedKey(st, key.text());
            return damaged ? -1 : 0;
        }
        if (isSpace(c)) continue;
        if (c == '#') {
            // The key collected so far goes on with the next line.
            skipComment(file);
            continue;
        }
        if (c == '=') {
            if (key.empty()) {
                // A line without a key is damage: it is skipped and reported,
                // and the lines after it are still read.
                damaged = true;
                skipComment(file);
                continue;
            }
            if (!readValue(file, &value) || ferror(file)) return -1;
            dovSettingsSet(st, key.text(), value.text());
            key.clear();
            value.clear();
            continue;
        }
        if (c == '\\') {
            c = getc(file);
            if (c == EOF) return -1;
            c = unescape(c);
        }
        if (!key.push(c)) return -1;
    }
}

}  // namespace

int dovSettingsRead(TSettings* st, const char* filename) {
    if (st == nullptr || filename == nullptr) return -1;
    removeLeftoverTemporaries(filename);
    FILE* file = fopen(filename, "rbe");
    if (file == nullptr) return -1;
    int result = parse(file, st);
    (void)fclose(file);  // read only: nothing to lose at the close
    return result;
}
