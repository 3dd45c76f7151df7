// Parsing of language file images and lookups in the resulting tables.
#include "language.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kNumberWidth = 4;               // characters holding the number
constexpr size_t kTextStart = kNumberWidth + 1;  // after the separator

struct Entry {
    uint16_t number;
    std::string text;
};

// Spaces, then at most four digits, all inside the first four characters.
// No sign is accepted, so the number always lies in 0..9999.
uint16_t readNumber(std::string_view line) {
    size_t i = 0;
    while (i < kNumberWidth && line[i] == ' ') ++i;
    uint16_t number = 0;
    for (; i < kNumberWidth && line[i] >= '0' && line[i] <= '9'; ++i) {
        number = static_cast<uint16_t>(number * 10 + (line[i] - '0'));
    }
    return number;
}

std::string unescape(std::string_view raw) {
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            text += raw[i];
            continue;
        }
        if (++i == raw.size()) break;  // a lone backslash at the end is dropped
        switch (raw[i]) {
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            case '\\':
                text += '\\';
                break;
            default:
                break;  // unknown escape: both characters are dropped
        }
    }
    return text;
}

// Entries in file order; lines without a usable number give none.
std::vector<Entry> parseEntries(std::string_view image) {
    std::vector<Entry> entries;
    while (!image.empty()) {
        size_t end = image.find('\n');
        std::string_view line = image.substr(0, end);
        image = end == std::string_view::npos ? std::string_view() : image.substr(end + 1);
        if (line.size() < kTextStart || line[0] == '#') continue;
        uint16_t number = readNumber(line);
        if (number != 0) entries.push_back({number, unescape(line.substr(kTextStart))});
    }
    return entries;
}

char* copyText(const std::string& text) {
    char* copy = static_cast<char*>(malloc(text.size() + 1));
    if (copy != nullptr) memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

TLang* buildTable(const std::vector<Entry>& entries) {
    uint16_t highest = 0;
    for (const Entry& entry : entries) highest = std::max(highest, entry.number);
    TLang* lang = static_cast<TLang*>(malloc(sizeof(TLang)));
    if (lang == nullptr) return nullptr;
    lang->size = static_cast<uint16_t>(highest + 1);
    lang->strings = static_cast<char**>(calloc(lang->size, sizeof(char*)));
    if (lang->strings == nullptr) {
        free(lang);
        return nullptr;
    }
    for (const Entry& entry : entries) {
        char* copy = copyText(entry.text);
        if (copy == nullptr) {
            dovLanguageFree(lang);
            return nullptr;
        }
        free(lang->strings[entry.number]);  // a later line wins
        lang->strings[entry.number] = copy;
    }
    return lang;
}

}  // namespace

TLang* dovLanguageParse(const char* data, size_t length) {
    if (data == nullptr && length != 0) return nullptr;
    try {
        return buildTable(parseEntries(std::string_view(data, length)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

const char* dovLanguageGetString(const TLang* lang, uint16_t number) {
    if (lang == nullptr || lang->strings == nullptr || number >= lang->size) return nullptr;
    return lang->strings[number];
}

void dovLanguageFree(TLang* lang) {
    if (lang == nullptr) return;
    if (lang->strings != nullptr) {
        for (size_t i = 0; i < lang->size; ++i) free(lang->strings[i]);
        free(lang->strings);
    }
    free(lang);
}
