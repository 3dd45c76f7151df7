/*
 * Cuts the text of a stored message into lines in place and copies the recognised values into a
 * heap record. The header block is read first, since the boundary it names is what lets the parts
 * be found; parse_offline then takes one part after another, each step returning the place where
 * the next begins. Line ends are overwritten with zero bytes along the way, so a text can be
 * parsed just once. The record holds copies, not pointers into the text, so the buffer is no
 * longer needed once parsing ends.
 */
#include "mime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

bool starts_with(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// The text of line from offset on; an offset beyond the line gives "".
const char* from_offset(const char* line, size_t offset) {
    return line + std::min(offset, strlen(line));
}

// Replaces *field by a copy of value.
void set_field(char** field, const char* value) {
    // The old string goes before the copy is made, so value must not point into it. A field still
    // NULL from calloc is fine, as free ignores NULL.
    free(*field);
    *field = strdup(value);
}

void parse_content_type(const char* line, TDovOfflineHeader& header) {
    const char* semicolon = strchr(line, ';');
    if (semicolon == nullptr) return;
    const size_t at = size_t(semicolon - line);
    // In "; boundary=abc" the name starts 2 characters after the semicolon and the value 11 after
    // it, which gives "abc".
    if (starts_with(from_offset(line, at + 2), "boundary")) {
        set_field(&header.boundary, from_offset(line, at + 11));
    }
}

void parse_version(const char* line, TDovOfflineHeader& header) {
    // "X-ZOLM-Version: " takes 16 characters. From "3.1" strtol stops at the dot for major 3, then
    // reads minor 1 behind it; without a dot both stay zero.
    const char* value = from_offset(line, 16);
    const char* dot = strchr(value, '.');
    if (dot == nullptr) return;
    header.version.major = static_cast<signed char>(strtol(value, nullptr, 10));
    header.version.minor = static_cast<signed char>(strtol(dot + 1, nullptr, 10));
}

void parse_header_line(const char* line, TDovOfflineHeader& header) {
    if (starts_with(line, "From:")) {
        set_field(&header.from, from_offset(line, 6));
    } else if (starts_with(line, "Date:")) {
        set_field(&header.date, from_offset(line, 6));
    } else if (starts_with(line, "Content-Type:")) {
        parse_content_type(line, header);
    } else if (starts_with(line, "X-ZOLM-Version:")) {
        parse_version(line, header);
    } else if (starts_with(line, "X-ZOLM-Flags:")) {
        header.flags = int(unsigned(strtoul(from_offset(line, 14), nullptr, 16)));
    }
}

// The characters of a delimiter line that are compared: "--" and the
// boundary without its last character.
bool is_delimiter(const char* line, const char* boundary, size_t compared) {
    return line[0] == '-' && line[1] == '-' && strncmp(line + 2, boundary, compared) == 0;
}

// Start of the next line of the unterminated text at line that is a
// delimiter, or NULL.
char* find_delimiter(char* line, const char* boundary, size_t compared) {
    while (line != nullptr && !is_delimiter(line, boundary, compared)) {
        line = strchr(line, '\n');
        if (line != nullptr) ++line;
    }
    return line;
}

// Reads the lines of one part up to its first empty line.
void parse_part_lines(char* line, TDovOfflineBody& body) {
    // Holds for the lines after the Content-Type line, so that line must precede the text it
    // describes.
    bool richText = false;
    while (line != nullptr) {
        char* next = __next_line(line);
        const size_t len = strlen(line);
        if (len == 0) break;
        if (starts_with(line, "Content-Type:")) {
            if (starts_with(from_offset(line, 14), "application/x-zolm-rtf")) richText = true;
        } else if (!starts_with(line, "Content-Transfer-Encoding:") && len >= 2) {
            set_field(richText ? &body.rtf : &body.txt, line);
        }
        line = next;
    }
}

}  // namespace

char* __next_line(char* message) {
    char* lf = strchr(message, '\n');
    if (lf == nullptr) return nullptr;
    *lf = '\0';
    // The first test keeps lf[-1] inside the text when the line is empty.
    if (lf > message && lf[-1] == '\r') lf[-1] = '\0';
    return lf + 1;
}

char* __get_header(char* message, TDovOfflineMessage* msg) {
    char* line = message;
    while (line != nullptr) {
        char* next = __next_line(line);
        // A line under five characters, normally the blank one, ends the header block.
        if (strlen(line) < 5) return next;
        parse_header_line(line, msg->header);
        line = next;
    }
    return nullptr;
}

char* __get_part(char* message, TDovOfflineMessage* msg) {
    const char* boundary = msg->header.boundary;
    // No boundary, or an empty one, means the message has no parts.
    if (boundary == nullptr || boundary[0] == '\0') return nullptr;
    const size_t compared = strlen(boundary) - 1;
    if (!is_delimiter(message, boundary, compared)) return nullptr;

    char* part = __next_line(message);
    if (part == nullptr) return nullptr;
    char* delimiter = find_delimiter(part, boundary, compared);
    char* next = nullptr;
    if (delimiter != nullptr) {
        // The line break before the delimiter becomes the end of this part, so parse_part_lines
        // stops there. The delimiter line itself stays whole, because the next call starts from
        // it.
        if (delimiter > part) {
            delimiter[-1] = '\0';
            if (delimiter - 1 > part && delimiter[-2] == '\r') delimiter[-2] = '\0';
        }
        const char* after = delimiter + 2 + compared;
        if (!(after[0] == '-' && after[1] == '-')) next = delimiter;
    }
    // When the delimiter follows at once the part is empty, and reading it would take the
    // delimiter line for text.
    if (delimiter != part) parse_part_lines(part, msg->body);
    return next;
}

TDovOfflineMessage* parse_offline(char* message) {
    auto* msg = static_cast<TDovOfflineMessage*>(calloc(1, sizeof(TDovOfflineMessage)));
    char* rest = __get_header(message, msg);
    while (rest != nullptr && rest[0] != '\0' && rest[1] != '\0') rest = __get_part(rest, msg);
    return msg;
}

void free_offline(TDovOfflineMessage* msg) {
    if (msg == nullptr) return;
    free(msg->header.from);
    free(msg->header.date);
    free(msg->header.boundary);
    free(msg->body.txt);
    free(msg->body.rtf);
    free(msg);
}
