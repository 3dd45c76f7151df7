// parse_pkt selects the body decoder by packet code; free_packet releases
// what the decoded member owns.
#include <cstdlib>
#include <cstring>

#include "decode.h"
#include "engine.h"
#include "functions.h"

// Turns a packet body into the member of pkt->u that belongs to pkt->msg, and later releases what
// that member owns. parse_pkt hands each decoder the same position and sticky error flag, so a
// failed read shows up in the result even though the decoders return early or read on. free_packet
// picks the member by pkt->msg again, so the code must not change between the two calls. A decoder
// that starts to allocate a new field needs a matching free in the second switch.
int parse_pkt(TDovConnection* pcon, TDovPacket* pkt, int pos, int end) {
    int err = 0;
    int result = 0;
    switch (pkt->msg) {
        case ZOLM_CS_HELLO_ACK:
            decode_connection_params(pcon, pkt, &pos, end, &err);
            break;
        case ZOLM_CS_CONNECTION_PARAMS:
            decode_connection_params(pcon, pkt, &pos, end, &err);
            // The period is applied only after all parameters were read without error, so a
            // truncated packet cannot change the ping timing.
            if (err == 0) apply_ping_period(pcon, pkt->u.connection_params.ping_period);
            break;
        case ZOLM_CS_LOGIN_REJ:
            decode_login_rej(pcon, pkt, &pos, end, &err);
            break;
        case ZOLM_CS_MESSAGE_ACK:
            // The only decoder with a result of its own: a malformed authorization blob gives -1
            // to -6, which is kept apart from the read error flag.
            result = decode_message(pcon, pkt, &pos, end, &err);
            break;
        case ZOLM_CS_USER_STATUS:
            decode_user_status(pcon, pkt, &pos, end, &err);
            break;
        case ZOLM_CS_MESSAGE_STATUS:
            // The body holds only the status; the message it refers to is named by the sequence
            // number of the packet.
            pkt->u.message_status.msg_id = pkt->seq;
            pkt->u.message_status.status = get_int(pcon, &pos, end, &err);
            break;
        case ZOLM_CS_LOGOUT:
            pkt->u.logout.reason = get_int(pcon, &pos, end, &err);
            break;
        case ZOLM_CS_USER_INFO:
            decode_user_info(pcon, pkt, &pos, end, &err);
            break;
        // Both answers share one decoder, which looks at pkt->msg to tell whether a contact id may
        // follow.
        case ZOLM_CS_ADD_CONTACT_ACK:
        case ZOLM_CS_MODIFY_CONTACT_ACK:
            decode_contact_status(pcon, pkt, &pos, end, &err);
            break;
        case ZOLM_CS_MODIFY_CONTACT:
            decode_modify_contact(pcon, pkt, &pos, end, &err);
            break;
        case ZOLM_CS_OFFLINE_MESSAGE_ACK:
            decode_offline_message(pcon, pkt, &pos, end, &err);
            break;
        case ZOLM_CS_AUTHORIZE_ACK:
            // The string belongs to the packet from here on and is released in free_packet.
            pkt->u.authorized.user = get_str(pcon, &pos, end, &err);
            break;
        case ZOLM_CS_CHANGE_STATUS:
            decode_change_status(pcon, pkt, &pos, end, &err);
            break;
        case ZOLM_CS_GET_WEBS_SESSION_ACK:
            decode_webs_session(pcon, pkt, &pos, end, &err);
            break;
        case ZOLM_CS_ANKETA_INFO:
            decode_anketa(pcon, pkt, &pos, end, &err);
            break;
        case ZOLM_CS_MAILBOX_STATUS:
            pkt->u.mailbox_status.unread = get_int(pcon, &pos, end, &err);
            break;
        case ZOLM_CS_CONTACT_LIST:
            decode_contact_list(pcon, pkt, &pos, end, &err);
            break;
        case ZOLM_CS_SMS_ACK:
            pkt->u.sms_ack.status = get_int(pcon, &pos, end, &err);
            break;
        case ZOLM_CS_NEW_MAIL:
            decode_new_mail(pcon, pkt, &pos, end, &err);
            break;
        // An unknown code is no error: its body is left unread and the result is 0.
        default:
            break;
    }
    // A negative decoder result wins over the read error flag: -3 is returned as -3 whatever err
    // holds, and with a result of 0 the flag itself is returned.
    return result < 0 ? result : err;
}

// Only members that own memory have a case here. Pointers the decoder did not reach must be null,
// because each one is passed to free without a check.
void free_packet(TDovPacket* pkt) {
    auto& u = pkt->u;
    switch (pkt->msg) {
        case ZOLM_CS_LOGIN_REJ:
            free(u.login_rej.reason);
            break;
        case ZOLM_CS_MESSAGE_ACK:
            free(u.message.from);
            free(u.message.nick);
            free(u.message.txt);
            free(u.message.rtf.text);
            break;
        case ZOLM_CS_USER_STATUS:
            free(u.user_status.spec_status_uri);
            free(u.user_status.status_title);
            free(u.user_status.status_desc);
            free(u.user_status.user);
            free(u.user_status.user_agent);
            break;
        case ZOLM_CS_USER_INFO:
            // param and value are parallel arrays of param_num entries, so the strings go first
            // and the two arrays after them.
            for (int i = 0; i < u.user_info.param_num; ++i) {
                free(u.user_info.param[i]);
                free(u.user_info.value[i]);
            }
            free(u.user_info.param);
            free(u.user_info.value);
            break;
        case ZOLM_CS_MODIFY_CONTACT:
            free(u.modify_contact.contact);
            free(u.modify_contact.name);
            free(u.modify_contact.phone);
            break;
        case ZOLM_CS_OFFLINE_MESSAGE_ACK:
            free(u.offline_message.from);
            free(u.offline_message.date);
            free(u.offline_message.txt);
            free(u.offline_message.rtf.text);
            break;
        case ZOLM_CS_AUTHORIZE_ACK:
            free(u.authorized.user);
            break;
        case ZOLM_CS_CHANGE_STATUS:
            free(u.change_status.spec_status_uri);
            free(u.change_status.status_title);
            free(u.change_status.status_desc);
            break;
        case ZOLM_CS_GET_WEBS_SESSION_ACK:
            free(u.webs_session.session);
            break;
        case ZOLM_CS_NEW_MAIL:
            free(u.mailbox_status_2.from);
            free(u.mailbox_status_2.subject);
            break;
        case ZOLM_CS_ANKETA_INFO:
            // The table and the contact list below own nested arrays, so their own files release
            // them.
            free_anketa(&u.anketa);
            break;
        case ZOLM_CS_CONTACT_LIST:
            free_contact_list(&u.contact_list);
            break;
        default:
            break;
    }
    // Clears pointers and counts alike, so a second call for the same packet frees nothing twice
    // and its loops run zero times.
    memset(&pkt->u, 0, sizeof pkt->u);
}
