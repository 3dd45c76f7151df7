// Packets the stand-in sends to clients: header plus body, ready to write.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "byte_io.h"

namespace devserver {

using Uidl = std::array<uint8_t, 8>;

// Header (magic, version, seq, msg, dlen, two zero words, 16 zero bytes) and body.
Bytes make_packet(uint32_t msg, uint32_t seq, const Bytes& body);

struct OutMessage {
    uint32_t msg_id = 0;
    uint32_t flags = 0;
    std::string from;
    std::string text_item;  // UTF-16LE text, or the base64 blob of an authorization request
    std::string rtf_item;   // sent only when flags carry the rich-text bit
};

struct OutStatus {
    uint32_t status = 0;
    std::string uri;
    std::string title;  // UTF-8
    std::string desc;   // UTF-8
    std::string user;
    uint32_t com_support = 0;
    std::string user_agent;
};

struct ListGroup {
    uint32_t flags = 0;
    std::string name;  // UTF-8
};

struct ListContact {
    uint32_t flags = 0;
    uint32_t group = 0;
    std::string email;
    std::string nick;  // UTF-8
    uint32_t server_flags = 0;
    uint32_t status = 0;
    std::string phone;
    std::string uri;
    std::string title;  // UTF-8
    std::string desc;   // UTF-8
    uint32_t com_support = 0;
    std::string user_agent;
};

struct ContactListBody {
    std::vector<ListGroup> groups;
    std::vector<ListContact> contacts;
    // Mask letters of the fields after the known ones; sent as 0 or "".
    std::string group_extra;
    std::string contact_extra;
};

struct ProfileTable {
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> rows;  // UTF-8 values
    uint32_t max_rows = 0;
    uint32_t server_time = 0;
};

Bytes hello_ack(uint32_t seq, uint32_t ping_period);
Bytes login_ack(uint32_t seq);
Bytes login_rej(uint32_t seq, const std::string& reason);
Bytes message_ack(uint32_t seq, const OutMessage& message);
Bytes user_status(uint32_t seq, const OutStatus& status);
Bytes message_status(uint32_t seq, uint32_t status);
Bytes logout(uint32_t seq, uint32_t reason);
Bytes connection_params(uint32_t seq, uint32_t ping_period);
// Name (plain) and value (UTF-8, sent as UTF-16) pairs.
Bytes user_info(uint32_t seq, const std::vector<std::pair<std::string, std::string>>& params);
Bytes add_contact_ack(uint32_t seq, uint32_t status, uint32_t contact_id);
Bytes modify_contact_ack(uint32_t seq, uint32_t status);
Bytes offline_message(uint32_t seq, const Uidl& uidl, const std::string& mime_text);
Bytes authorize_ack(uint32_t seq, const std::string& user);
Bytes change_status(uint32_t seq, const OutStatus& status);
Bytes webs_session_ack(uint32_t seq, uint32_t status, const std::string& ticket);
// Status 1 and the table; any other status sends the status alone.
Bytes anketa_info(uint32_t seq, uint32_t status, const ProfileTable& table);
Bytes mailbox_status(uint32_t seq, uint32_t unread);
Bytes contact_list(uint32_t seq, const ContactListBody& list);
Bytes sms_ack(uint32_t seq, uint32_t status);
Bytes new_mail(uint32_t seq, uint32_t unread, const std::string& from, const std::string& subject,
               const Uidl& mail_id);

// Columns of a profile table whose values travel as UTF-16.
bool is_utf16_column(const std::string& name);

}  // namespace devserver
