// A decoded inbound packet as the application's callback receives it, the
// packet codes, and the status, message and contact flag words of the wire.
#pragma once

#include <cstdint>

#include "richtext.h"

struct TDovConnection;

// Packet codes.
constexpr uint32_t ZOLM_CS_HELLO = 0x1001;
constexpr uint32_t ZOLM_CS_HELLO_ACK = 0x1002;
constexpr uint32_t ZOLM_CS_LOGIN_ACK = 0x1004;
constexpr uint32_t ZOLM_CS_LOGIN_REJ = 0x1005;
constexpr uint32_t ZOLM_CS_PING = 0x1006;
constexpr uint32_t ZOLM_CS_MESSAGE = 0x1008;
constexpr uint32_t ZOLM_CS_MESSAGE_ACK = 0x1009;
constexpr uint32_t ZOLM_CS_USER_STATUS = 0x100f;
constexpr uint32_t ZOLM_CS_MESSAGE_RECV = 0x1011;
constexpr uint32_t ZOLM_CS_MESSAGE_STATUS = 0x1012;
constexpr uint32_t ZOLM_CS_LOGOUT = 0x1013;
constexpr uint32_t ZOLM_CS_CONNECTION_PARAMS = 0x1014;
constexpr uint32_t ZOLM_CS_USER_INFO = 0x1015;
constexpr uint32_t ZOLM_CS_ADD_CONTACT = 0x1019;
constexpr uint32_t ZOLM_CS_ADD_CONTACT_ACK = 0x101a;
constexpr uint32_t ZOLM_CS_MODIFY_CONTACT = 0x101b;
constexpr uint32_t ZOLM_CS_MODIFY_CONTACT_ACK = 0x101c;
constexpr uint32_t ZOLM_CS_OFFLINE_MESSAGE_ACK = 0x101d;
constexpr uint32_t ZOLM_CS_DELETE_OFFLINE_MESSAGE = 0x101e;
constexpr uint32_t ZOLM_CS_AUTHORIZE = 0x1020;
constexpr uint32_t ZOLM_CS_AUTHORIZE_ACK = 0x1021;
constexpr uint32_t ZOLM_CS_CHANGE_STATUS = 0x1022;
constexpr uint32_t ZOLM_CS_GET_WEBS_SESSION = 0x1024;
constexpr uint32_t ZOLM_CS_GET_WEBS_SESSION_ACK = 0x1025;
constexpr uint32_t ZOLM_CS_ANKETA_INFO = 0x1028;
constexpr uint32_t ZOLM_CS_WP_REQUEST = 0x1029;
constexpr uint32_t ZOLM_CS_MAILBOX_STATUS = 0x1033;
constexpr uint32_t ZOLM_CS_CONTACT_LIST = 0x1037;
constexpr uint32_t ZOLM_CS_LOGIN = 0x1038;
constexpr uint32_t ZOLM_CS_SMS = 0x1039;
constexpr uint32_t ZOLM_CS_SMS_ACK = 0x1040;
constexpr uint32_t ZOLM_CS_NEW_MAIL = 0x1048;

// Status word: the low bits hold the state, bit 31 marks invisibility.
constexpr uint32_t ZOLM_STATUS_OFFLINE = 0x00000000;
constexpr uint32_t ZOLM_STATUS_ONLINE = 0x00000001;
constexpr uint32_t ZOLM_STATUS_AWAY = 0x00000002;
constexpr uint32_t ZOLM_STATUS_URI = 0x00000004;
constexpr uint32_t ZOLM_STATUS_FLAG_INVISIBLE = 0x80000000;

// Message flags.
constexpr uint32_t ZOLM_MSG_NO_RECEIPT = 0x00000004;
constexpr uint32_t ZOLM_MSG_AUTHORIZE = 0x00000008;
constexpr uint32_t ZOLM_MSG_RTF = 0x00000080;
constexpr uint32_t ZOLM_MSG_TYPING = 0x00000400;
constexpr uint32_t ZOLM_MSG_SMS = 0x00000800;
constexpr uint32_t ZOLM_MSG_MULTICAST = 0x00001000;
constexpr uint32_t ZOLM_MSG_SMS_REPORT = 0x00002000;
constexpr uint32_t ZOLM_MSG_WAKEUP = 0x00004000;
constexpr uint32_t ZOLM_MSG_CP1251 = 0x00200000;

// Contact and group flags.
constexpr uint32_t CONTACT_FLAG_REMOVED = 0x00000001;
constexpr uint32_t CONTACT_FLAG_GROUP = 0x00000002;
constexpr uint32_t CONTACT_FLAG_VIS2 = 0x00000004;
constexpr uint32_t CONTACT_FLAG_VIS4 = 0x00000008;
constexpr uint32_t CONTACT_FLAG_VIS1 = 0x00000010;
constexpr uint32_t CONTACT_FLAG_PHONE = 0x00100000;

// Server flags of a contact.
constexpr uint32_t CONTACT_SERVER_FLAG_NOT_AUTHORIZED = 0x00000001;

struct TDovGroup {
    uint32_t flags;
    char* name;
};

struct TDovContact {
    uint32_t flags;
    uint32_t group;
    uint32_t server_flags;
    uint32_t status;
    uint32_t com_support;
    char* email;
    char* nick;
    char* status_title;
    char* status_desc;
    char* phone;
    char* spec_status_uri;
    char* user_agent;
};

struct TDovContactList {
    uint32_t status;
    uint32_t group_num;
    uint32_t contact_num;
    char* g_mask;
    char* c_mask;
    TDovGroup* groups;
    TDovContact* contacts;
};

struct TDovAnketa {
    uint32_t status;
    uint32_t fields_num;
    uint32_t max_rows;
    uint32_t rows_num;
    uint32_t server_time;
    char** fields;
    char*** rows;
};

struct TDovPacket {
    uint32_t proto;
    uint32_t seq;
    uint32_t msg;
    union {
        struct {
            uint32_t ping_period;
        } connection_params;
        struct {
            char* reason;
        } login_rej;
        struct {
            uint32_t msg_id;
            uint32_t flags;
            char* from;
            char* nick;
            char* txt;
            TDovRTF rtf;
        } message;
        struct {
            uint32_t msg_id;
            uint32_t status;
        } message_status;
        struct {
            uint32_t status;
            char* spec_status_uri;
            char* status_title;
            char* status_desc;
            char* user;
            uint32_t com_support;
            char* user_agent;
        } user_status;
        struct {
            int param_num;
            char** param;
            char** value;
        } user_info;
        struct {
            uint32_t reason;
        } logout;
        struct {
            uint32_t status;
            uint32_t contact_id;
        } contact_status;
        struct {
            unsigned char uidl[8];
            uint32_t flags;
            char* date;
            char* from;
            char* txt;
            TDovRTF rtf;
        } offline_message;
        struct {
            char* user;
        } authorized;
        struct {
            uint32_t status;
            char* session;
        } webs_session;
        struct {
            uint32_t unread;
        } mailbox_status;
        struct {
            uint32_t unread;
            char* from;
            char* subject;
            unsigned char id[8];
        } mailbox_status_2;
        TDovContactList contact_list;
        TDovAnketa anketa;
        struct {
            uint32_t status;
        } sms_ack;
        struct {
            uint32_t new_status;
            char* spec_status_uri;
            char* status_title;
            char* status_desc;
            uint32_t com_support;
        } change_status;
        struct {
            uint32_t id;
            uint32_t flags;
            uint32_t group_id;
            char* contact;
            char* name;
            char* phone;
        } modify_contact;
    } u;
};

// Decodes the body of pkt (proto, seq and msg already set) lying in
// pcon->ibuf between pos and end into pkt->u, which must be zero-filled.
// Returns 0 when decoded, non-zero when not; a failed packet still owns what
// was decoded into it and is released with free_packet. Runs on the I/O
// thread with pcon->mutex held: the automatic receipts and deletions it
// queues go into pcon->obuf.
int parse_pkt(TDovConnection* pcon, TDovPacket* pkt, int pos, int end);

// Releases everything the member of pkt->u selected by pkt->msg owns, and
// zero-fills the union. Safe on a packet whose decoding failed half-way.
void free_packet(TDovPacket* pkt);
