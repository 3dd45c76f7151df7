// Readers of the header text collected by a header request. Each looks at the
// lines in order, stops at the first line that matches its pattern or at the
// empty line ending the header, and returns one value (0 when absent). Header
// names match exactly and only at the start of a line.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

#include "download.h"

// "HTTP/<version> <status>"
uint32_t getStatusCode(std::string_view header);
// "Content-Length: <number>"; values above 32 bits read as 0xFFFFFFFF.
uint32_t getContentLength(std::string_view header);
// "Content-Type: <word>", the word searched for the three picture types.
TMimeType getMimeType(std::string_view header);
// "Last-Modified: <day>, <dd> <Mon> <yyyy> <hh>:<mm>:<ss> GMT" as UTC seconds.
time_t getModificationDate(std::string_view header);
