// Contact-list edits and authorization.
#include <cstdlib>
#include <cstring>

#include "base64.h"
#include "dov_codes.h"
#include "engine.h"
#include "request_queue.h"

namespace {

// Phone of a contact record; an absent one goes out as one space.
const char* wire_phone(const char* phone) {
    // Replaced before the length is taken, so the sum and the item agree. A null contact, by
    // contrast, goes out empty through plain_len.
    return phone != nullptr ? phone : " ";
}

// The authorization blob: base64 of u32 2, LPS UTF-16 own_nick, LPS UTF-16 msg.
char* pack_auth_blob(const char* own_nick, const char* msg) {
    const Utf16Text nick(own_nick);
    const Utf16Text text(msg);
    // Three 4-byte integers plus both texts, whose lengths are in bytes. Nick "Al" (4 bytes) and a
    // null message (one space, 2 bytes) give 4 + 8 + 6 = 18.
    const size_t size =
        4 + (4 + static_cast<size_t>(nick.len)) + (4 + static_cast<size_t>(text.len));
    // Half the limit leaves room for base64's growth by a third, so size and outsize both still
    // fit the int casts below.
    if (size > DOV_MAX_REQUEST_BODY / 2) return nullptr;
    // Base64 turns 3 bytes into 4; the rest is slack for rounding and the terminator. A size of 18
    // gives 32, while the encoded text takes 24.
    const size_t outsize = (4 * size + 12) / 3 + 4;
    auto* raw = static_cast<unsigned char*>(malloc(size));
    auto* blob = static_cast<unsigned char*>(malloc(outsize));
    // Stays negative if an allocation failed, so the check after the block handles that case
    // together with an encoding error.
    int encoded = -1;
    if (raw != nullptr && blob != nullptr) {
        unsigned char* at = raw;
        at += pack_int(at, 2);
        at += pack_buf(at, nick.data, static_cast<unsigned int>(nick.len));
        pack_buf(at, text.data, static_cast<unsigned int>(text.len));
        encoded = base64_encode(raw, static_cast<int>(size), blob, static_cast<int>(outsize), 0);
    }
    free(raw);
    // The encoded length must stay below outsize, as the terminator needs one more byte.
    if (encoded < 0 || static_cast<size_t>(encoded) >= outsize) {
        free(blob);
        return nullptr;
    }
    blob[encoded] = '\0';
    return reinterpret_cast<char*>(blob);
}

}  // namespace

// Returns the sequence number of the request or a negative code. The texts are converted before
// queue_request takes pcon->mutex, which keeps that work out of the lock.
int queue_add_contact(TDovConnection* pcon, unsigned int flags, const char* own_nick,
                      unsigned int group_id, const char* contact, const char* name,
                      const char* phone, const char* msg, unsigned int actions) {
    char* blob = pack_auth_blob(own_nick, msg);
    if (blob == nullptr) return DOV_WRONG_PARAMETER;
    const Utf16Text wireName(name);
    const char* wirePhoneText = wire_phone(phone);
    // Must match byte for byte what the lambda appends, since the header announces this length.
    // Each text counts 4 for its length prefix; the plain fours are flags, group_id and actions.
    const unsigned long dlen = 4 + 4 + (4 + plain_len(contact)) + (4 + wireName.len) +
                               (4 + strlen(wirePhoneText)) + (4 + strlen(blob)) + 4;
    const int seq = queue_request(pcon, ZOLM_CS_ADD_CONTACT, dlen, [&] {
        put_int(pcon, flags);
        put_int(pcon, group_id);
        put_str(pcon, contact);
        put_buf(pcon, wireName.data, static_cast<unsigned int>(wireName.len));
        put_str(pcon, wirePhoneText);
        put_str(pcon, blob);
        put_int(pcon, actions);
    });
    // Reached whether the request was queued or refused, so the blob is released either way.
    free(blob);
    return seq;
}

int queue_modify_contact(TDovConnection* pcon, unsigned int contact_id, unsigned int flags,
                         unsigned int group_id, const char* contact, const char* name,
                         const char* phone) {
    const Utf16Text wireName(name);
    const char* wirePhoneText = wire_phone(phone);
    // The same rule as for adding a contact: any item added to the lambda must be added here too.
    // The three leading fours are contact_id, flags and group_id.
    const unsigned long dlen =
        4 + 4 + 4 + (4 + plain_len(contact)) + (4 + wireName.len) + (4 + strlen(wirePhoneText));
    return queue_request(pcon, ZOLM_CS_MODIFY_CONTACT, dlen, [&] {
        put_int(pcon, contact_id);
        put_int(pcon, flags);
        put_int(pcon, group_id);
        put_str(pcon, contact);
        put_buf(pcon, wireName.data, static_cast<unsigned int>(wireName.len));
        put_str(pcon, wirePhoneText);
    });
}

int queue_authorize(TDovConnection* pcon, const char* user) {
    const int seq =
        queue_request(pcon, ZOLM_CS_AUTHORIZE, 4 + plain_len(user), [&] { put_str(pcon, user); });
    // Callers get DOV_OK instead of the sequence number; errors pass through unchanged.
    return seq < 0 ? seq : DOV_OK;
}

int dovAddContact(TDovConnection* pcon, unsigned int flags, const char* own_nick,
                  unsigned int group_id, const char* contact, const char* name, const char* phone,
                  const char* msg, unsigned int actions) {
    // The test comes before any conversion or allocation, and its code goes back to the caller
    // unchanged.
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
