// Settings files: named UTF-8 values in a tree of sections addressed by
// slash-separated paths ("messages/fontName"), stored as text with one line per
// key: the key's full path, "=", and the value, with \t, \n, \r and \\ escaped
// (and, in names, a backslash before a space, "=" or "#").
//
// A tree is not shared between threads; the library takes no locks.
#pragma once

struct TValue {
    char* name;  // one path component
    char* data;  // NULL only when the key was set with a NULL value
};

struct TSection {
    char* name;  // NULL for the root
    int val_size;
    int val_last;
    int section_size;
    int section_last;
    TValue* val;        // keys, in order of creation
    TSection* section;  // child sections, in order of creation
};

struct TSettings {
    TSection data;  // the root
};

TSettings* dovSettingsInit();
void dovSettingsFree(TSettings* st);

// Sets the key at `path` (creating its sections) to a copy of `value`. An
// invalid path (NULL, empty, or ending with a slash) does nothing.
void dovSettingsSet(TSettings* st, const char* path, const char* value);
// The key's data, or `default_value` when it is missing; NULL for an invalid
// path. The pointer stays valid until the key is set again or the tree freed.
const char* dovSettingsGet(TSettings* st, const char* path, const char* default_value);

// Writes the whole tree through a temporary file renamed over `filename`
// (mode 0600). 0, or -1 with the old file untouched. A key whose data is NULL
// is written with an empty value.
int dovSettingsWrite(TSettings* st, const char* filename);
// Merges the file's keys into the tree. 0, or -1 when the file cannot be read,
// a line starts with "=" (that line is skipped, the others are read), the file
// ends in a lone backslash inside a key, or memory runs out; keys read before
// the failure stay set. A key cut off by the end of the file without "=" is
// stored with an empty value unless an earlier line set it.
int dovSettingsRead(TSettings* st, const char* filename);
