// Messages and SMS.
#include <cstdlib>
#include <cstring>

#include "dov_codes.h"
#include "engine.h"
#include "request_queue.h"
#include "richtext_pack.h"

namespace {

// The recipient item of a message to several addresses: one LPS per address.
char* pack_recipients(int addr_num, char** addr, unsigned long* len) {
    // Each address costs its length plus a 4-byte prefix: "a@b" and "cd@ef" give 7 + 9 = 16. The
    // limit is checked before anything is allocated.
    unsigned long total = 0;
    for (int i = 0; i < addr_num; ++i) total += 4 + strlen(addr[i]);
    if (total > DOV_MAX_REQUEST_BODY) return nullptr;
    // malloc(0) may return null, which would look like a failed allocation.
    auto* list = static_cast<unsigned char*>(malloc(total > 0 ? total : 1));
    if (list == nullptr) return nullptr;
    unsigned char* at = list;
    for (int i = 0; i < addr_num; ++i)
        at += pack_buf(at, addr[i], static_cast<unsigned int>(strlen(addr[i])));
    *len = total;
    return reinterpret_cast<char*>(list);
}

}  // namespace

// Returns the sequence number or a negative code. The multicast and RTF bits passed in flags are
// overridden, since they have to describe the items actually sent.
int queue_message(TDovConnection* pcon, int addr_num, char** addr, unsigned int flags,
                  const char* txt, const TDovRTF* rtf) {
    if (addr_num <= 0 || addr == nullptr) return DOV_NO_ADDRESS;
    // A single null address refuses the whole message, before strlen can touch it.
    for (int i = 0; i < addr_num; ++i)
        if (addr[i] == nullptr) return DOV_NO_ADDRESS;
    char* recipients = nullptr;
    unsigned long recipientsLen = 0;
    // One recipient goes out as the bare address; several are packed as a list of prefixed
    // addresses inside one item. The multicast bit tells the two forms apart.
    if (addr_num == 1) {
        flags &= ~ZOLM_MSG_MULTICAST;
        recipientsLen = strlen(addr[0]);
    } else {
        flags |= ZOLM_MSG_MULTICAST;
        recipients = pack_recipients(addr_num, addr, &recipientsLen);
        if (recipients == nullptr) return DOV_WRONG_PARAMETER;
    }
    const Utf16Text text(txt);
    char* packed = pack_rtf(rtf);
    // The bit is set only if there is formatting to send. Without it, the item still goes out as
    // one space, so the packet layout stays the same.
    flags &= ~ZOLM_MSG_RTF;
    if (packed != nullptr) flags |= ZOLM_MSG_RTF;
    const char* rtfItem = packed != nullptr ? packed : " ";
    const unsigned long rtfLen = strlen(rtfItem);
    // Flags, then three items with a 4-byte prefix each; this has to equal what the lambda
    // appends.
    const unsigned long dlen = 4 + (4 + recipientsLen) + (4 + text.len) + (4 + rtfLen);
    const int seq = queue_request(pcon, ZOLM_CS_MESSAGE, dlen, [&] {
        put_int(pcon, flags);
        put_buf(pcon, recipients != nullptr ? recipients : addr[0],
                static_cast<unsigned int>(recipientsLen));
        put_buf(pcon, text.data, static_cast<unsigned int>(text.len));
        put_buf(pcon, rtfItem, static_cast<unsigned int>(rtfLen));
    });
    // Null for a single recipient, which free accepts; addr[0] remains the caller's.
    free(recipients);
    free(packed);
    return seq;
}

int queue_sms(TDovConnection* pcon, unsigned int flags, const char* phone, const char* msg) {
    const Utf16Text text(msg);
    const unsigned long phoneLen = plain_len(phone);
    // Phone "123" and a 4-byte text give 4 + 7 + 8 = 19.
    const unsigned long dlen = 4 + (4 + phoneLen) + (4 + text.len);
    const int seq = queue_request(pcon, ZOLM_CS_SMS, dlen, [&] {
        put_int(pcon, flags);
        put_str(pcon, phone);
        put_buf(pcon, text.data, static_cast<unsigned int>(text.len));
    });
    // The sequence number is dropped, so success is plain DOV_OK, unlike queue_message.
    return seq < 0 ? seq : DOV_OK;
}

int dovSendMessage(TDovConnection* pcon, int addr_num, char** addr, unsigned int flags,
                   const char* txt, const TDovRTF* rtf) {
    const int check = request_check(pcon);
    return check != DOV_OK ? check : queue_message(pcon, addr_num, addr, flags, txt, rtf);
}

int dovSendSMS(TDovConnection* pcon, unsigned int flags, const char* phone, const char* msg) {
    const int check = request_check(pcon);
    return check != DOV_OK ? check : queue_sms(pcon, flags, phone, msg);
}
