// Internal to the core: the per-packet body decoders that parse_pkt selects,
// the automatic answers they queue, and the small readers they share. Every
// function here runs on the I/O thread with pcon->mutex held and reads
// pcon->ibuf between *pos and end with the packet's sticky error flag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "packet.h"

// Session, presence and mail packets (decode_session.cpp).
void decode_connection_params(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err);
void decode_login_rej(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err);
void decode_user_status(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err);
void decode_change_status(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err);
void decode_user_info(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err);
void decode_webs_session(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err);
void decode_new_mail(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err);

// Messages (decode_messages.cpp, decode_offline.cpp). The message decoder
// returns parse_auth's negative result for a malformed authorization blob.
int decode_message(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err);
void decode_offline_message(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err);

// Contact list and single contact records (decode_contact_list.cpp,
// decode_contacts.cpp), profile and search tables (decode_anketa.cpp).
void decode_contact_list(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err);
// Add-contact answers carry a contact id after a status of 0; modify-contact
// answers carry the status only.
void decode_contact_status(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err);
void decode_modify_contact(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err);
void decode_anketa(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err);

// Releases what those members own (free_packet's helpers).
void free_contact_list(TDovContactList* list);
void free_anketa(TDovAnketa* anketa);

// Counts the complete records of mask between pos and end without consuming;
// a record cut short sets *err.
int count_mask(const char* mask, TDovConnection* pcon, int pos, int end, int* err);
// Moves *pos over one record's fields as mask describes: "u" a u32, "s" an
// LPS; any other letter sets *err.
void skip_mask(const char* mask, TDovConnection* pcon, int* pos, int end, int* err);

// Decodes the base64 blob of an authorization request into pkt's message
// nick and txt: 0, or -1 .. -6 for the first check that failed.
int parse_auth(TDovConnection* pcon, TDovPacket* pkt, const char* inbuf);

// Queues the receipt for an incoming message unless flags has
// ZOLM_MSG_NO_RECEIPT; SMS receipts go to the SMS gateway address when set.
// A receipt the output buffer has no room for is left out.
void send_message_ack(TDovConnection* pcon, unsigned int flags, unsigned int msg_id,
                      const char* from);
// Queues the deletion of the stored message with this 8-byte uidl: DOV_OK, or
// DOV_IO_ERROR when the output buffer has no room for it.
int delete_offline_message(TDovConnection* pcon, const unsigned char* uidl);

// Copies n raw bytes from the input into dst; too few bytes left sets *err.
void get_raw(TDovConnection* pcon, int* pos, int end, int* err, unsigned char* dst, int n);

// Makes room for element count of a malloc'ed array that holds *capacity
// elements of elemSize bytes, doubling it as needed; the new element is
// zero-filled. Returns false (array unchanged) when memory runs out.
bool grow_array(void** array, size_t elemSize, uint32_t count, uint32_t* capacity);
