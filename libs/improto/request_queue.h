// Internal to the core: the request writers behind the public functions of
// requests.h. Each converts its texts, appends one packet to pcon->obuf under
// pcon->mutex and wakes the I/O thread; the connection tests are the callers'
// (request_check), so these also serve a connection record outside the table.
#pragma once

#include <cstdlib>
#include <mutex>

#include "dov_codes.h"
#include "engine.h"
#include "functions.h"
#include "requests.h"

// DOV_OK when pcon is a live connection of the table and connected, else
// DOV_INVALID_CONNECTION or DOV_NOT_CONNECTED.
int request_check(TDovConnection* pcon);

// Appends the header of a request with a body of `dlen` bytes and returns its
// sequence number; the caller holds pcon->mutex and appends the body only then.
// DOV_IO_ERROR, with nothing appended, when the output buffer has no room for
// the whole packet (the server has not been reading): the request is not sent.
int start_request(TDovConnection* pcon, unsigned long msg, unsigned long dlen);

// Byte length of a Plain item; NULL goes out as an empty item.
unsigned long plain_len(const char* text);

// Largest body a request may have (the output buffer is indexed by int).
constexpr unsigned long DOV_MAX_REQUEST_BODY = 0x7fffffff - 1024;

// Appends one request under pcon->mutex, its header for a body of `dlen` bytes
// and then what put_body() appends, and wakes the I/O thread. Returns the
// sequence number, DOV_WRONG_PARAMETER for a body over DOV_MAX_REQUEST_BODY, or
// start_request's DOV_IO_ERROR; nothing is appended on failure.
template <typename PutBody>
int queue_request(TDovConnection* pcon, unsigned long msg, unsigned long dlen, PutBody put_body) {
    if (dlen > DOV_MAX_REQUEST_BODY) return DOV_WRONG_PARAMETER;
    int seq = DOV_IO_ERROR;
    {
        std::lock_guard<std::mutex> lock(pcon->mutex);
        seq = start_request(pcon, msg, dlen);
        if (seq < 0) return seq;
        put_body();
    }
    wakeup_connection();
    return seq;
}

// The UTF-16 form of a text for the wire (NULL or "" becomes one space).
struct Utf16Text {
    explicit Utf16Text(const char* text) : data(to_utf16(text, &len)) {}
    ~Utf16Text() { free(data); }
    Utf16Text(const Utf16Text&) = delete;
    Utf16Text& operator=(const Utf16Text&) = delete;
    int len = 0;
    char* data;
};

int queue_message(TDovConnection* pcon, int addr_num, char** addr, unsigned int flags,
                  const char* txt, const TDovRTF* rtf);
int queue_sms(TDovConnection* pcon, unsigned int flags, const char* phone, const char* msg);
int queue_add_contact(TDovConnection* pcon, unsigned int flags, const char* own_nick,
                      unsigned int group_id, const char* contact, const char* name,
                      const char* phone, const char* msg, unsigned int actions);
int queue_modify_contact(TDovConnection* pcon, unsigned int contact_id, unsigned int flags,
                         unsigned int group_id, const char* contact, const char* name,
                         const char* phone);
int queue_authorize(TDovConnection* pcon, const char* user);
int queue_delete_offline_message(TDovConnection* pcon, const char* uidl);
int queue_change_status(TDovConnection* pcon, unsigned int status, const char* spec_status_uri,
                        const char* status_title, unsigned int com_support);
int queue_webs_session(TDovConnection* pcon);
int queue_search(TDovConnection* pcon, const TDovSearch* params);
