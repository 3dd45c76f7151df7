// Directory search requests: pairs of parameter number and value.
#include <cstring>

#include "dov_codes.h"
#include "engine.h"
#include "request_queue.h"

namespace {

// Ties a wire parameter number to a field of TDovSearch through a member pointer, so one loop can
// handle all fields. utf16 marks the values that are converted before sending.
struct SearchParam {
    unsigned int number;
    const char* TDovSearch::*field;
    bool utf16;
};

// Wire order: the birthday day (14) goes before the month (13), online (9) last.
constexpr SearchParam SEARCH_ORDER[] = {
    {ZOLM_CS_WP_REQUEST_PARAM_USER, &TDovSearch::user, false},
    {ZOLM_CS_WP_REQUEST_PARAM_DOMAIN, &TDovSearch::domain, false},
    {ZOLM_CS_WP_REQUEST_PARAM_NICKNAME, &TDovSearch::nickname, true},
    {ZOLM_CS_WP_REQUEST_PARAM_FIRSTNAME, &TDovSearch::firstname, true},
    {ZOLM_CS_WP_REQUEST_PARAM_LASTNAME, &TDovSearch::lastname, true},
    {ZOLM_CS_WP_REQUEST_PARAM_SEX, &TDovSearch::sex, false},
    {ZOLM_CS_WP_REQUEST_PARAM_BIRTHDAY, &TDovSearch::birthday, false},
    {ZOLM_CS_WP_REQUEST_PARAM_DATE1, &TDovSearch::date1, false},
    {ZOLM_CS_WP_REQUEST_PARAM_DATE2, &TDovSearch::date2, false},
    {ZOLM_CS_WP_REQUEST_PARAM_STATUS, &TDovSearch::status, false},
    {ZOLM_CS_WP_REQUEST_PARAM_CITY_ID, &TDovSearch::city_id, false},
    {ZOLM_CS_WP_REQUEST_PARAM_ZODIAC, &TDovSearch::zodiac, false},
    {ZOLM_CS_WP_REQUEST_PARAM_BIRTHDAY_DAY, &TDovSearch::birthday_day, false},
    {ZOLM_CS_WP_REQUEST_PARAM_BIRTHDAY_MONTH, &TDovSearch::birthday_month, false},
    {ZOLM_CS_WP_REQUEST_PARAM_COUNTRY_ID, &TDovSearch::country_id, false},
    {ZOLM_CS_WP_REQUEST_PARAM_ONLINE, &TDovSearch::online, false},
};
// Derived from the table, so the arrays in queue_search grow along with it.
constexpr int SEARCH_PARAM_COUNT = sizeof SEARCH_ORDER / sizeof SEARCH_ORDER[0];

}  // namespace

int queue_search(TDovConnection* pcon, const TDovSearch* params) {
    // Values in wire form, converted before the lock is taken.
    const char* values[SEARCH_PARAM_COUNT] = {};
    // Holds just the buffers that to_utf16 allocated. values also points to the caller's own
    // strings, which must not be freed.
    char* converted[SEARCH_PARAM_COUNT] = {};
    int lengths[SEARCH_PARAM_COUNT] = {};
    unsigned long dlen = 0;
    // Null params skip the loop, and the request goes out with an empty body.
    for (int i = 0; i < SEARCH_PARAM_COUNT && params != nullptr; ++i) {
        const char* value = params->*SEARCH_ORDER[i].field;
        // A null field is left out of the request, whereas an empty string is still sent as a
        // value.
        if (value == nullptr) continue;
        if (SEARCH_ORDER[i].utf16) {
            values[i] = converted[i] = to_utf16(value, &lengths[i]);
        } else {
            values[i] = value;
            lengths[i] = static_cast<int>(strlen(value));
        }
        // Parameter number, length prefix and value: a 6-byte nickname adds 14.
        dlen += 4 + 4 + static_cast<unsigned long>(lengths[i]);
    }
    const int seq = queue_request(pcon, ZOLM_CS_WP_REQUEST, dlen, [&] {
        for (int i = 0; i < SEARCH_PARAM_COUNT; ++i) {
            // Skips the same fields that were left out of dlen, so the body matches the announced
            // length.
            if (values[i] == nullptr) continue;
            put_int(pcon, SEARCH_ORDER[i].number);
            put_buf(pcon, values[i], static_cast<unsigned int>(lengths[i]));
        }
    });
    // Runs whatever the result; entries that were not converted are null, and free ignores them.
    for (char* value : converted) free(value);
    return seq;
}

int dovSearchRequest(TDovConnection* pcon, const TDovSearch* params) {
    const int check = request_check(pcon);
    return check != DOV_OK ? check : queue_search(pcon, params);
}
