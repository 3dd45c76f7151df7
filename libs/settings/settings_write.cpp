// Writing a settings tree to its file.
#include <new>
#include <string>

#include "atomic_file.h"
#include "imsettings.h"

namespace {

// Appends `text` escaped: tab, line feed, carriage return and backslash
// always; space, vertical tab, form feed, "=" and "#" too when `isName`, so
// that they survive a read (which skips unescaped whitespace in names).
void escapeInto(const char* text, bool isName, std::string* out) {
    if (text == nullptr) return;
    for (const char* p = text; *p != '\0'; ++p) {
        switch (*p) {
            case '\t':
                out->append("\\t");
                break;
            case '\n':
                out->append("\\n");
                break;
            case '\r':
                out->append("\\r");
                break;
            case '\\':
                out->append("\\\\");
                break;
            case ' ':
            case '\v':
            case '\f':
            case '=':
            case '#':
                if (isName) out->push_back('\\');
                out->push_back(*p);
                break;
            default:
                out->push_back(*p);
                break;
        }
    }
}

void escape_name(const char* name, std::string* out) {
    escapeInto(name, true, out);
}
void escape_data(const char* data, std::string* out) {
    escapeInto(data, false, out);
}

// Writes the keys of every child section (each under its own prefix), then
// the section's own keys, one line each with the full path.
bool write_section(AtomicFile* file, const TSection* section, const std::string& prefix) {
    for (int i = 0; i < section->section_last; ++i) {
        const TSection* child = &section->section[i];
        std::string childPrefix = prefix;
        escape_name(child->name, &childPrefix);
        childPrefix.push_back('/');
        if (!write_section(file, child, childPrefix)) return false;
    }
    std::string line;
    for (int i = 0; i < section->val_last; ++i) {
        line.assign(prefix);
        escape_name(section->val[i].name, &line);
        line.push_back('=');
        escape_data(section->val[i].data, &line);
        line.push_back('\n');
        if (!file->write(line.data(), line.size())) return false;
    }
    return true;
}

}  // namespace

int dovSettingsWrite(TSettings* st, const char* filename) {
    if (st == nullptr || filename == nullptr) return -1;
    try {
        AtomicFile file(filename);
        if (!file.ok() || !write_section(&file, &st->data, std::string())) return -1;
        return file.commitAndClose();
    } catch (const std::bad_alloc&) {
        return -1;
    }
}
