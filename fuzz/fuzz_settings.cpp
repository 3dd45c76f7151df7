// Reading a settings file, then writing the tree and reading it back: the
// second tree must equal the first.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "atomic_file.h"
#include "fuzz_support.h"
#include "imsettings.h"

namespace {

bool same_text(const char* a, const char* b) {
    // A key set with no data is written with an empty value.
    return strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

bool same_section(const TSection& a, const TSection& b) {
    if (a.val_last != b.val_last || a.section_last != b.section_last) return false;
    for (int i = 0; i < a.val_last; ++i) {
        if (!same_text(a.val[i].name, b.val[i].name) || !same_text(a.val[i].data, b.val[i].data)) {
            return false;
        }
    }
    for (int i = 0; i < a.section_last; ++i) {
        if (!same_text(a.section[i].name, b.section[i].name) ||
            !same_section(a.section[i], b.section[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setAtomicFileDurable(false);
    const std::string input = fuzz::scratch_path("input.ini");
    const std::string output = fuzz::scratch_path("output.ini");
    if (!fuzz::write_file(input, data, size)) abort();

    TSettings* first = dovSettingsInit();
    dovSettingsRead(first, input.c_str());  // keys before a bad line stay set
    if (dovSettingsWrite(first, output.c_str()) != 0) abort();
    TSettings* second = dovSettingsInit();
    if (dovSettingsRead(second, output.c_str()) != 0) abort();
    if (!same_section(first->data, second->data)) abort();
    dovSettingsFree(first);
    dovSettingsFree(second);
    return 0;
}
