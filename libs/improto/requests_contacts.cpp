// Contact-list edits and authorization.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base64.h"
#include "dov_codes.h"
#include "engine.h"
#include "request_queue.h"

namespace {

// Phone of a contact record; an absent one goes out as one space.
const char* wire_phone(const char* phone) {
    return phone != nullptr ? phone : " ";
}

// The authorization blob: base64 of u32 2, LPS UTF-16 own_nick, LPS UTF-16 msg.
char* pack_auth_blob(const char* own_nick, const char* msg) {
    const Utf16Text nick(own_nick);
    const Utf16Text text(msg);
    const size_t size =
        4 + (4 + static_cast<size_t>(nick.len)) + (4 + static_cast<size_t>(text.len));
    if (size > DOV_MAX_REQUEST_BODY / 2) return nullptr;
    const size_t outsize = (4 * size + 12) / 3 + 4;
    auto* raw = static_cast<unsigned char*>(malloc(size));
    auto* blob = static_cast<unsigned char*>(malloc(outsize));
    int encoded = -1;
    if (raw != nullptr && blob != nullptr) {
        unsigned char* at = raw;
        at += pack_int(at, 2);
        at += pack_buf(at, nick.data, static_cast<unsigned int>(nick.len));
        pack_buf(at, text.data, static_cast<unsigned int>(text.len));
        encoded = base64_encode(raw, static_cast<int>(size), blob, static_cast<int>(outsize), 0);
    }
    free(raw);
    if (encoded < 0 || static_cast<size_t>(encoded) >= outsize) {
        free(blob);
        return nullptr;
    }
    blob[encoded] = '\0';
    return reinterpret_cast<char*>(blob);
}

}  // namespace

int queue_add_contact(TDovConnection* pcon, unsigned int flags, const char* own_nick,
                      unsigned int group_id, const char* contact, const char* name,
                      const char* phone, const char* msg, unsigned int actions) {
    char* blob = pack_auth_blob(own_nick, msg);
    if (blob == nullptr) return DOV_WRONG_PARAMETER;
    const Utf16Text wireName(name);
    const char* wirePhoneText = wire_phone(phone);
    const unsigned long dlen = 4 + 4 + (4 + plain_len(contact)) + (4 + wireName.len) +
                               (4 + strlen(wirePhoneText)) + (4 + strlen(blob)) + 4;
    int seq = DOV_WRONG_PARAMETER;
    if (dlen <= DOV_MAX_REQUEST_BODY) {
        std::lock_guard<std::mutex> lock(pcon->mutex);
        seq = start_request(pcon, ZOLM_CS_ADD_CONTACT, dlen);
        if (seq >= 0) {
            put_int(pcon, flags);
            put_int(pcon, group_id);
            put_str(pcon, contact);
            put_buf(pcon, wireName.data, static_cast<unsigned int>(wireName.len));
            put_str(pcon, wirePhoneText);
            put_str(pcon, blob);
            put_int(pcon, actions);
        }
    }
    free(blob);
    if (seq >= 0) wakeup_connection();
    return seq;
}

int queue_modify_contact(TDovConnection* pcon, unsigned int contact_id, unsigned int flags,
                         unsigned int group_id, const char* contact, const char* name,
                         const char* phone) {
    const Utf16Text wireName(name);
    const char* wirePhoneText = wire_phone(phone);
    const unsigned long dlen =
        4 + 4 + 4 + (4 + plain_len(contact)) + (4 + wireName.len) + (4 + strlen(wirePhoneText));
    if (dlen > DOV_MAX_REQUEST_BODY) return DOV_WRONG_PARAMETER;
    int seq = 0;
    {
        std::lock_guard<std::mutex> lock(pcon->mutex);
        seq = start_request(pcon, ZOLM_CS_MODIFY_CONTACT, dlen);
        if (seq < 0) return seq;
        put_int(pcon, contact_id);
        put_int(pcon, flags);
        put_int(pcon, group_id);
        put_str(pcon, contact);
        put_buf(pcon, wireName.data, static_cast<unsigned int>(wireName.len));
        put_str(pcon, wirePhoneText);
    }
    wakeup_connection();
    return seq;
}

int queue_authorize(TDovConnection* pcon, const char* user) {
    const unsigned long dlen = 4 + plain_len(user);
    if (dlen > DOV_MAX_REQUEST_BODY) return DOV_WRONG_PARAMETER;
    {
        std::lock_guard<std::mutex> lock(pcon->mutex);
        if (start_request(pcon, ZOLM_CS_AUTHORIZE, dlen) < 0) return DOV_IO_ERROR;
        put_str(pcon, user);
    }
    wakeup_connection();
    return DOV_OK;
}

int dovAddContact(TDovConnection* pcon, unsigned int flags, const char* own_nick,
                  unsigned int group_id, const char* contact, const char* name, const char* phone,
                  const char* msg, unsigned int actions) {
    const int check = request_check(pcon);
    return check != DOV_OK ? check
                           : queue_add_contact(pcon, flags, own_nick, group_id, contact, name,
                                               phone, msg, actions);
}

int dovModifyContact(TDovConnection* pcon, unsigned int contact_id, unsigned int flags,
                     unsigned int group_id, const char* contact, const char* name,
                     const char* phone) {
    const int check = request_check(pcon);
    return check != DOV_OK
               ? check
               : queue_modify_contact(pcon, contact_id, flags, group_id, contact, name, phone);
}

int dovAuthorize(TDovConnection* pcon, const char* user) {
    const int check = request_check(pcon);
    return check != DOV_OK ? check : queue_authorize(pcon, user);
}
