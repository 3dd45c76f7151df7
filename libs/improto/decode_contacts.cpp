// Answers to contact requests and contact records changed by the server.
#include "decode.h"
#include "functions.h"

// Reads short answers field by field in wire order. A modify-contact answer stops after its
// status; otherwise a contact id is read only when the status is 0, and 0xFFFFFFFF stands in for
// it on failure. free_packet later releases the strings of a modified contact.
void decode_contact_status(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err) {
    auto& answer = pkt->u.contact_status;
    answer.status = get_int(pcon, pos, end, err);
    if (pkt->msg == ZOLM_CS_MODIFY_CONTACT_ACK) return;
    answer.contact_id = answer.status == 0 ? get_int(pcon, pos, end, err) : 0xFFFFFFFF;
}

void decode_modify_contact(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err) {
    auto& contact = pkt->u.modify_contact;
    contact.id = get_int(pcon, pos, end, err);
    contact.flags = get_int(pcon, pos, end, err);
    contact.group_id = get_int(pcon, pos, end, err);
    contact.contact = get_str(pcon, pos, end, err);
    contact.name = get_utf(pcon, pos, end, err);
    contact.phone = get_str(pcon, pos, end, err);
}
