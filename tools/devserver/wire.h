// Packet codes, flag words and the header size of the messaging protocol, as
// the stand-in writes and reads them. Kept apart from the client core's own
// definitions so that the golden tests check each side on its own.
#pragma once

#include <cstdint>

namespace devserver::wire {

constexpr uint32_t ZOLM_HEADER_MAGIC = 0xDEADBEEF;
constexpr uint32_t ZOLM_PROTO_VERSION = 0x00010012;
constexpr size_t ZOLM_HEADER_SIZE = 44;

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

constexpr uint32_t ZOLM_STATUS_OFFLINE = 0x00000000;
constexpr uint32_t ZOLM_STATUS_ONLINE = 0x00000001;
constexpr uint32_t ZOLM_STATUS_AWAY = 0x00000002;
constexpr uint32_t ZOLM_STATUS_URI = 0x00000004;
constexpr uint32_t ZOLM_STATUS_FLAG_INVISIBLE = 0x80000000;

constexpr uint32_t ZOLM_MSG_NO_RECEIPT = 0x00000004;
constexpr uint32_t ZOLM_MSG_AUTHORIZE = 0x00000008;
constexpr uint32_t ZOLM_MSG_RTF = 0x00000080;
constexpr uint32_t ZOLM_MSG_TYPING = 0x00000400;
constexpr uint32_t ZOLM_MSG_SMS = 0x00000800;
constexpr uint32_t ZOLM_MSG_MULTICAST = 0x00001000;
constexpr uint32_t ZOLM_MSG_WAKEUP = 0x00004000;
constexpr uint32_t ZOLM_MSG_CP1251 = 0x00200000;

constexpr uint32_t CONTACT_FLAG_REMOVED = 0x00000001;
constexpr uint32_t CONTACT_FLAG_GROUP = 0x00000002;
constexpr uint32_t CONTACT_FLAG_VIS2 = 0x00000004;  // on the invisible list
constexpr uint32_t CONTACT_FLAG_VIS4 = 0x00000008;  // on the visible list
constexpr uint32_t CONTACT_FLAG_VIS1 = 0x00000010;  // ignored
constexpr uint32_t CONTACT_FLAG_PHONE = 0x00100000;
constexpr uint32_t CONTACT_SERVER_FLAG_NOT_AUTHORIZED = 0x00000001;

// Server contact ids are the index in the account's contact table plus this.
constexpr uint32_t CONTACT_ID_BASE = 20;

// Masks of the fields every group and contact record starts with.
constexpr const char* GROUP_MASK_BASE = "us";
constexpr const char* CONTACT_MASK_BASE = "uussuussssus";

// Answer codes of the contact-list requests.
constexpr uint32_t CONTACT_OPER_SUCCESS = 0;
constexpr uint32_t CONTACT_OPER_ERROR = 1;
constexpr uint32_t CONTACT_OPER_INTERNAL_ERROR = 2;
constexpr uint32_t CONTACT_OPER_USER_EXISTS = 5;
constexpr uint32_t CONTACT_OPER_GROUP_LIMIT = 6;

// Delivery status of a message and reasons of a logout.
constexpr uint32_t MESSAGE_DELIVERED = 0;
constexpr uint32_t MESSAGE_REJECTED_NOUSER = 0x8001;
constexpr uint32_t LOGOUT_NO_RELOGIN = 16;

}  // namespace devserver::wire
