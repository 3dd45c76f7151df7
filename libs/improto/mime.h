// Parser of the MIME-like text of a stored (offline) message: a header block
// with sender, date, flags and version, then base64 parts for the plain text
// and, optionally, the rich text.
#pragma once

struct TDovOfflineHeader {
    char* from;
    char* date;
    int flags;
    char* boundary;
    struct {
        signed char major;
        signed char minor;
    } version;
};

struct TDovOfflineBody {
    char* txt;  // base64 text of the plain-text part
    char* rtf;  // base64 text of the rich-text part
};

struct TDovOfflineMessage {
    TDovOfflineHeader header;
    TDovOfflineBody body;
};

// Parses message (modified in place) into a new record, never NULL. Release
// it with free_offline.
TDovOfflineMessage* parse_offline(char* message);

// Releases the record and every string it still holds (NULL is allowed).
void free_offline(TDovOfflineMessage* msg);

// Steps of parse_offline, exposed for the decoder and tests.
// Reads the header block; returns the position after it, or NULL at the end.
char* __get_header(char* message, TDovOfflineMessage* msg);
// Reads the part whose delimiter line starts at message; returns the next
// delimiter line, or NULL when there is no further part.
char* __get_part(char* message, TDovOfflineMessage* msg);
// Ends the current line in place; returns the next line, or NULL when the
// current line is the last.
char* __next_line(char* message);
