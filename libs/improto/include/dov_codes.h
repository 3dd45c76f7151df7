// Result codes of the protocol core API.
#pragma once

enum dov_code {
    DOV_OK = 0,
    DOV_INVALID_CONNECTION = -1,
    DOV_ALREADY_CONNECTED = -2,
    DOV_NOT_CONNECTED = -3,
    DOV_UNKNOWN_HOST = -4,
    DOV_CANNOT_CONNECT = -5,
    DOV_CLOSED_BY_PEER = -6,
    DOV_IO_ERROR = -7,
    DOV_LOGIN_REJECT = -8,
    DOV_INVALID_PACKET = -9,
    DOV_PACKET_NOT_PARSED = -10,
    DOV_NO_ADDRESS = -11,
    DOV_WRONG_PARAMETER = -12,
    DOV_LAST_CODE = -11,  // the lowest code that has a text of its own
};

// Constant text for a result code; "unknown error" for anything without one.
const char* dovError(int err);
