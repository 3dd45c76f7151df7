// Requests to the server after login. Each checks the connection, appends one
// packet to its output buffer, wakes the I/O thread and returns at once with
// the packet's sequence number (answers carry it in their seq) or DOV_OK;
// failures are DOV_INVALID_CONNECTION and DOV_NOT_CONNECTED. Callable from any
// thread, including the event callback.
#pragma once

#include "connection.h"
#include "packet.h"
#include "richtext.h"

// Directory search criteria; every field is an optional UTF-8 text (NULL: not used).
struct TDovSearch {
    const char* user;
    const char* domain;
    const char* nickname;
    const char* firstname;
    const char* lastname;
    const char* sex;
    const char* birthday;
    const char* date1;
    const char* date2;
    const char* online;
    const char* status;
    const char* city_id;
    const char* zodiac;
    const char* birthday_day;
    const char* birthday_month;
    const char* country_id;
};

// Parameter numbers of a search request.
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_USER = 0;
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_DOMAIN = 1;
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_NICKNAME = 2;
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_FIRSTNAME = 3;
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_LASTNAME = 4;
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_SEX = 5;
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_BIRTHDAY = 6;
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_DATE1 = 7;
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_DATE2 = 8;
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_ONLINE = 9;
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_STATUS = 10;
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_CITY_ID = 11;
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_ZODIAC = 12;
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_BIRTHDAY_MONTH = 13;
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_BIRTHDAY_DAY = 14;
constexpr unsigned int ZOLM_CS_WP_REQUEST_PARAM_COUNTRY_ID = 15;

// A message to one address, or with several to all of them (ZOLM_MSG_MULTICAST
// is set or cleared to match). txt and rtf may be NULL; ZOLM_MSG_RTF is set
// exactly when rtf could be packed. DOV_NO_ADDRESS when addr_num is below 1
// or any of the addresses is NULL. Returns the sequence number.
int dovSendMessage(TDovConnection* pcon, int addr_num, char** addr, unsigned int flags,
                   const char* txt, const TDovRTF* rtf);

// Adds a contact (or a group with CONTACT_FLAG_GROUP) to group_id, asking the
// contact for authorization with own_nick and msg. own_nick, name, phone and
// msg may be NULL. Returns the sequence number.
int dovAddContact(TDovConnection* pcon, unsigned int flags, const char* own_nick,
                  unsigned int group_id, const char* contact, const char* name, const char* phone,
                  const char* msg, unsigned int actions);

// Sends the whole new state of a contact or group record (CONTACT_FLAG_REMOVED
// deletes it). name and phone may be NULL. Returns the sequence number.
int dovModifyContact(TDovConnection* pcon, unsigned int contact_id, unsigned int flags,
                     unsigned int group_id, const char* contact, const char* name,
                     const char* phone);

// Deletes the stored message with this 8-byte uidl. Returns DOV_OK.
int dovDeleteOfflineMessage(TDovConnection* pcon, const char* uidl);

// Authorizes user to see our status. Returns DOV_OK.
int dovAuthorize(TDovConnection* pcon, const char* user);

// Changes our status; status_title may be NULL, status_desc is not sent.
// Returns the sequence number.
int dovChangeStatus(TDovConnection* pcon, unsigned int status, const char* spec_status_uri,
                    const char* status_title, const char* status_desc, unsigned int com_support);

// Asks for a web-session ticket. Returns the sequence number.
int dovGetWEBSSession(TDovConnection* pcon);

// Sends an SMS to phone; msg may be NULL. Returns DOV_OK.
int dovSendSMS(TDovConnection* pcon, unsigned int flags, const char* phone, const char* msg);

// Searches the directory by the criteria set in params. Returns the sequence number.
int dovSearchRequest(TDovConnection* pcon, const TDovSearch* params);
