// Reading a language file and looking up every number it may hold.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::scratch_path("language.lng");
    if (!fuzz::write_file(path, data, size)) abort();
    TLang* lang = dovLanguageOpenLangFile(path.c_str());
    if (lang == nullptr) abort();  // the file exists and is readable
    size_t total = 0;
    for (uint32_t number = 0; number <= 0xFFFF; ++number) {
        if (const char* text = dovLanguageGetString(lang, uint16_t(number))) total += strlen(text);
    }
    if (total > size) abort();  // escapes only ever shorten the text
    dovLanguageFree(lang);
    return 0;
}
