// Building and querying the settings tree.
#include <cstdlib>
#include <cstring>

#include "imsettings.h"

namespace {

// One component of a path: `length` bytes at `start`, not terminated.
struct PathPart {
    const char* start;
    size_t length;
};

constexpr int kGrowStep = 16;

// Splits `path` into its components, in a heap array the caller frees. Runs
// of slashes separate components and leading slashes are ignored. Returns the
// number of components, 0 for an invalid path (NULL, empty, or ending with a
// slash after a component).
int split_path(const char* path, PathPart** parts) {
    *parts = nullptr;
    if (path == nullptr) return 0;
    while (*path == '/') ++path;
    size_t length = strlen(path);
    if (length == 0 || path[length - 1] == '/') return 0;
    int count = 1;
    for (size_t i = 1; i < length; ++i) {
        if (path[i] != '/' && path[i - 1] == '/') ++count;
    }
    PathPart* out = static_cast<PathPart*>(malloc(sizeof(PathPart) * count));
    if (out == nullptr) return 0;
    const char* p = path;
    for (int n = 0; n < count; ++n) {
        const char* end = strchr(p, '/');
        if (end == nullptr) end = p + strlen(p);
        out[n] = PathPart{p, static_cast<size_t>(end - p)};
        p = end;
        while (*p == '/') ++p;
    }
    *parts = out;
    return count;
}

bool sameName(const char* name, const PathPart& part) {
    return name != nullptr && strlen(name) == part.length &&
           memcmp(name, part.start, part.length) == 0;
}

char* copyPart(const PathPart& part) {
    char* copy = static_cast<char*>(malloc(part.length + 1));
    if (copy == nullptr) return nullptr;
    memcpy(copy, part.start, part.length);
    copy[part.length] = '\0';
    return copy;
}

// Appends an entry named `name` to an array that grows by kGrowStep zeroed
// entries (keys and sections alike). NULL when memory runs out.
template <typename Entry>
Entry* addNamed(Entry** array, int* size, int* last, const PathPart& name) {
    if (*last == *size) {
        size_t grown = static_cast<size_t>(*size) + kGrowStep;
        Entry* bigger = static_cast<Entry*>(realloc(*array, grown * sizeof(Entry)));
        if (bigger == nullptr) return nullptr;
        memset(bigger + *size, 0, kGrowStep * sizeof(Entry));
        *array = bigger;
        *size = static_cast<int>(grown);
    }
    char* copy = copyPart(name);
    if (copy == nullptr) return nullptr;
    Entry* entry = &(*array)[(*last)++];
    entry->name = copy;
    return entry;
}

// The first entry named `name` of the `last` used ones, or NULL.
template <typename Entry>
Entry* findNamed(Entry* array, int last, const PathPart& name) {
    for (int i = 0; i < last; ++i) {
        if (sameName(array[i].name, name)) return &array[i];
    }
    return nullptr;
}

TSection* add_section(TSection* parent, const PathPart& name) {
    return addNamed(&parent->section, &parent->section_size, &parent->section_last, name);
}

TValue* add_value(TSection* section, const PathPart& name) {
    return addNamed(&section->val, &section->val_size, &section->val_last, name);
}

TSection* findSection(TSection* parent, const PathPart& name) {
    return findNamed(parent->section, parent->section_last, name);
}

TValue* findValue(TSection* section, const PathPart& name) {
    return findNamed(section->val, section->val_last, name);
}

void free_section(TSection* section) {
    for (int i = 0; i < section->section_last; ++i) free_section(&section->section[i]);
    for (int i = 0; i < section->val_last; ++i) {
        free(section->val[i].name);
        free(section->val[i].data);
    }
    free(section->section);
    free(section->val);
    free(section->name);
}

}  // namespace

TSettings* dovSettingsInit() {
    return static_cast<TSettings*>(calloc(1, sizeof(TSettings)));
}

void dovSettingsFree(TSettings* st) {
    if (st == nullptr) return;
    free_section(&st->data);
    free(st);
}

void dovSettingsSet(TSettings* st, const char* path, const char* value) {
    if (st == nullptr) return;
    PathPart* parts;
    int count = split_path(path, &parts);
    TSection* section = &st->data;
    for (int i = 0; i + 1 < count && section != nullptr; ++i) {
        TSection* child = findSection(section, parts[i]);
        section = child != nullptr ? child : add_section(section, parts[i]);
    }
    TValue* key = nullptr;
    if (section != nullptr && count > 0) {
        key = findValue(section, parts[count - 1]);
        if (key == nullptr) key = add_value(section, parts[count - 1]);
    }
    free(parts);
    if (key == nullptr) return;
    char* copy = value != nullptr ? strdup(value) : nullptr;
    if (value != nullptr && copy == nullptr) return;  // out of memory: keep the old data
    free(key->data);
    key->data = copy;
}

const char* dovSettingsGet(TSettings* st, const char* path, const char* default_value) {
    PathPart* parts;
    int count = split_path(path, &parts);
    if (count == 0) return nullptr;
    const char* result = default_value;
    TSection* section = st != nullptr ? &st->data : nullptr;
    for (int i = 0; i + 1 < count && section != nullptr; ++i)
        section = findSection(section, parts[i]);
    if (section != nullptr) {
        TValue* key = findValue(section, parts[count - 1]);
        if (key != nullptr) result = key->data;
    }
    free(parts);
    return result;
}
