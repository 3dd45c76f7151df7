// Incoming messages and the receipts the core sends for them by itself.
#include <cstdlib>
#include <cstring>

#include "connection_record.h"
#include "core_settings.h"
#include "decode.h"
#include "diag.h"
#include "functions.h"
#include "richtext_pack.h"

// The flags are read before the body because they decide its layout: an authorization request is
// one string handed to parse_auth, whose result is returned, while other messages carry a text and
// return 0. Failed reads are reported through *err, not the return value.
int decode_message(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err) {
    auto& message = pkt->u.message;
    int result = 0;
    debug("ZOLM_CS_MESSAGE_ACK:\n");
    message.msg_id = get_int(pcon, pos, end, err);
    message.flags = get_int(pcon, pos, end, err);
    message.from = get_str(pcon, pos, end, err);
    debug("  msg_id: %d\n", message.msg_id);
    debug("  flags:  %x\n", message.flags);
    debug("  from:   %s\n", message.from != nullptr ? message.from : "");
    if (message.flags & ZOLM_MSG_AUTHORIZE) {
        char* blob = get_str(pcon, pos, end, err);
        // The blob holds the request text: only its presence is logged.
        debug("  auth:   %s\n", blob != nullptr ? "yes" : "no");
        if (blob != nullptr) result = parse_auth(pcon, pkt, blob);
        // The string is released here once parse_auth has used it; free accepts null.
        free(blob);
    } else {
        char* raw = nullptr;
        int rawLen = 0;
        if (message.flags & ZOLM_MSG_CP1251)
            message.txt = get_cp1251(pcon, pos, end, err, &raw, &rawLen);
        else
            message.txt = get_utf(pcon, pos, end, err);
        // Rich text follows the plain text in the packet, so it must be read second.
        if (message.flags & ZOLM_MSG_RTF) get_rtf(pcon, pos, end, err, &message.rtf, &raw, &rawLen);
    }
    debug("  err: %d\n", *err);
    // The server expects a receipt even for a message it sent damaged.
    if (message.from != nullptr)
        send_message_ack(pcon, message.flags, message.msg_id, message.from);
    return result;
}

void send_message_ack(TDovConnection* pcon, unsigned int flags, unsigned int msg_id,
                      const char* from) {
    if (flags & ZOLM_MSG_NO_RECEIPT) return;
    char gateway[DOV_SMS_GATEWAY_MAX + 1];
    const char* address = from;
    // The receipt for an SMS goes to the gateway; if none is obtained, the sender's address stays.
    if ((flags & ZOLM_MSG_SMS) && dovSmsGateway(gateway, sizeof gateway) > 0) address = gateway;
    const auto len = static_cast<unsigned long>(strlen(address));
    // The body is a 4-byte length, the address and the 4-byte id, so a 20-character address needs
    // 28 bytes. Checking before the header is written means a full buffer drops the whole receipt,
    // not half a packet.
    if (!output_has_room(pcon, 4 + len + 4)) {
        error("output buffer full: receipt not queued\n");
        return;
    }
    put_hdr(pcon, ZOLM_CS_MESSAGE_RECV, 4 + len + 4);
    put_str(pcon, address);
    put_int(pcon, msg_id);
}
