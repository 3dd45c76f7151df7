// Language tables: numbered interface texts read from a language file.
//
// File format: UTF-8 lines ended by a line feed. A line starting with '#' is a
// comment and an empty line is skipped. Any other line is an entry: the first
// four characters hold the number (spaces, then up to four digits), the fifth
// is a separator, the rest of the line is the text, with the escapes \n, \t
// and \\ (a backslash before any other character drops both).
#pragma once

#include <cstddef>
#include <cstdint>

struct s_language {
    char** strings;  // `size` entries; entry N is the text of number N or NULL
    uint16_t size;   // highest number in the file plus 1
};
typedef s_language TLang;

// Reads a language file. NULL when the file cannot be opened or read whole.
TLang* dovLanguageOpenLangFile(const char* path);

// Builds a table from a file image of `length` bytes; NULL when out of memory.
TLang* dovLanguageParse(const char* data, size_t length);

// The text of `number`, or NULL when the table (or `lang` itself) has none.
const char* dovLanguageGetString(const TLang* lang, uint16_t number);

// Frees every text, the array and the table. NULL is ignored.
void dovLanguageFree(TLang* lang);
