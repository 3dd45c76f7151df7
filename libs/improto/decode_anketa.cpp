// Profile and directory-search answers: a table of named columns.
#include <cstdlib>
#include <cstring>

#include "connection_record.h"
#include "decode.h"
#include "diag.h"
#include "functions.h"

namespace {

// Columns whose values travel as UTF-16; all others are plain bytes.
bool is_utf16_column(const char* name) {
    // The match is exact, including case, and decides how read_rows decodes every cell of the
    // column.
    static const char* const utf16Columns[] = {"Nickname", "FirstName",    "LastName",
                                               "Location", "status_title", "status_desc"};
    for (const char* column : utf16Columns)
        if (strcmp(name, column) == 0) return true;
    return false;
}

// The count comes from the packet, so it is checked against the bytes left before memory is
// reserved for it: 40 bytes left allow at most 10 columns.
void read_columns(TDovConnection* pcon, TDovAnketa* anketa, uint32_t count, int* pos, int end,
                  int* err) {
    // Every column name takes at least its 4-byte count.
    if (count > static_cast<uint32_t>(end - *pos) / 4) {
        debug("too many fields: %u\n", count);
        *err = 1;
        return;
    }
    if (count == 0) return;
    anketa->fields = static_cast<char**>(calloc(count, sizeof(char*)));
    if (anketa->fields == nullptr) {
        *err = 1;
        return;
    }
    // Set before the names are read, so that free_anketa also releases a list that broke off
    // halfway; calloc left the unread names null.
    anketa->fields_num = count;
    for (uint32_t i = 0; i < count; ++i) anketa->fields[i] = get_str(pcon, pos, end, err);
}

// Reads rows until the data ends, max_rows is reached or an error occurs. Fewer rows than max_rows
// is a normal answer.
void read_rows(TDovConnection* pcon, TDovAnketa* anketa, int* pos, int end, int* err) {
    const uint32_t columns = anketa->fields_num;
    // With no columns a row would consume nothing.
    if (columns == 0) return;
    bool* utf16 = static_cast<bool*>(calloc(columns, sizeof(bool)));
    if (utf16 == nullptr) {
        *err = 1;
        return;
    }
    // The names are complete here, since decode_anketa does not call this after an error. Looking
    // them up once spares a name comparison for each cell.
    for (uint32_t i = 0; i < columns; ++i) utf16[i] = is_utf16_column(anketa->fields[i]);
    uint32_t capacity = 0;
    // With 3 columns a row needs at least 12 bytes, so 11 remaining bytes count as an error and
    // not as the end of the table.
    while (*err == 0 && *pos < end && anketa->rows_num < anketa->max_rows) {
        char** row = nullptr;
        // A row needs at least 4 bytes per column: refuse before allocating it.
        if (static_cast<uint32_t>(end - *pos) / 4 < columns ||
            !grow_array(reinterpret_cast<void**>(&anketa->rows), sizeof(char**), anketa->rows_num,
                        &capacity) ||
            (row = static_cast<char**>(calloc(columns, sizeof(char*)))) == nullptr) {
            *err = 1;
            break;
        }
        // The row joins the table before its cells are read, so that free_anketa finds it if a
        // cell fails; cells not yet read are null.
        anketa->rows[anketa->rows_num++] = row;
        for (uint32_t i = 0; i < columns; ++i)
            row[i] = utf16[i] ? get_utf(pcon, pos, end, err) : get_str(pcon, pos, end, err);
    }
    free(utf16);
}

}  // namespace

void decode_anketa(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err) {
    TDovAnketa* anketa = &pkt->u.anketa;
    anketa->status = get_int(pcon, pos, end, err);
    // A status other than 1 is not an error: the answer then ends here, without a table.
    if (*err || anketa->status != 1) return;
    const uint32_t columns = get_int(pcon, pos, end, err);
    anketa->max_rows = get_int(pcon, pos, end, err);
    anketa->server_time = get_int(pcon, pos, end, err);
    if (*err) return;
    read_columns(pcon, anketa, columns, pos, end, err);
    if (*err == 0) read_rows(pcon, anketa, pos, end, err);
}

// Also handles a table whose decoding broke off. The cells go before the row that holds them, and
// fields_num gives the length of every row.
void free_anketa(TDovAnketa* anketa) {
    for (uint32_t r = 0; r < anketa->rows_num; ++r) {
        for (uint32_t i = 0; i < anketa->fields_num; ++i) free(anketa->rows[r][i]);
        free(anketa->rows[r]);
    }
    for (uint32_t i = 0; i < anketa->fields_num; ++i) free(anketa->fields[i]);
    free(anketa->rows);
    free(anketa->fields);
}
