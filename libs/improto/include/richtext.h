// Rich text of a message: RTF text plus a background colour.
#pragma once

#include <cstdint>

// Background colour meaning "no colour".
constexpr uint32_t DOV_RTF_NO_BACKGROUND = 0xFFFFFFFF;

// Largest inflated block accepted from the server; a larger one is undecodable.
constexpr int DOV_RTF_MAX_INFLATED = 4 * 1024 * 1024;

struct TDovRTF {
    char* text;     // NUL-terminated RTF bytes, owned by whoever holds the record
    uint32_t back;  // background colour, DOV_RTF_NO_BACKGROUND when none
};
