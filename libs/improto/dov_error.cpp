/*
 * Maps the core's result codes to fixed English texts, which the caller must not free.
 */
#include "dov_codes.h"

const char* dovError(int err) {
    static const char* const texts[] = {
        "ok",
        "invalid connection",
        "already connected",
        "not connected",
        "cannot resolve host name",
        "can not connect",
        "connection closed by peer",
        "input/output error",
        "login rejected",
        "invalid packet",
        "cannot parse packet (protocol implementation error)",
        "no one address",
    };
    if (err > DOV_OK || err < DOV_LAST_CODE) return "unknown error";
    // Codes run downwards from 0, so -4 selects entry 4, "cannot resolve host name".
    return texts[-err];
}
