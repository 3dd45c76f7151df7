// Client requests as the stand-in reads them: framing of the input stream and
// one parser per request body. A parser returns nullopt for a body that ends
// before its last item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "packet_encode.h"

namespace devserver {

struct Frame {
    uint32_t proto = 0;
    uint32_t seq = 0;
    uint32_t msg = 0;
    std::string body;
};

enum class FrameResult { NeedMore, Ready, BadMagic, TooLarge };

// Cuts the first complete packet off the front of `input`.
FrameResult take_frame(std::string& input, size_t max_body, Frame& frame);

struct LoginRequest {
    std::string user;
    std::string password;
    uint32_t status = 0;
    std::string uri;
    std::string title;  // UTF-8
    uint32_t com_support = 0;
    std::string user_agent;
    std::string lang;
    std::string client_desc;
};

struct MessageRequest {
    uint32_t flags = 0;
    std::vector<std::string> recipients;
    std::string text_utf16;
    std::string rtf_item;
};

struct ReceiptRequest {
    std::string from;
    uint32_t msg_id = 0;
};

struct AddContactRequest {
    uint32_t flags = 0;
    uint32_t group_id = 0;
    std::string contact;
    std::string name;  // UTF-8
    std::string phone;
    std::string auth_blob;
    uint32_t actions = 0;
};

struct ModifyContactRequest {
    uint32_t id = 0;
    uint32_t flags = 0;
    uint32_t group_id = 0;
    std::string contact;
    std::string name;  // UTF-8
    std::string phone;
};

struct StatusRequest {
    uint32_t status = 0;
    std::string uri;
    std::string title;  // UTF-8
    uint32_t com_support = 0;
};

// Parameter number and its value in UTF-8.
using SearchRequest = std::vector<std::pair<uint32_t, std::string>>;

struct SmsRequest {
    uint32_t flags = 0;
    std::string phone;
    std::string text;  // UTF-8
};

std::optional<LoginRequest> parse_login(const std::string& body);
std::optional<MessageRequest> parse_message(const std::string& body);
std::optional<ReceiptRequest> parse_receipt(const std::string& body);
std::optional<AddContactRequest> parse_add_contact(const std::string& body);
std::optional<ModifyContactRequest> parse_modify_contact(const std::string& body);
std::optional<Uidl> parse_delete_offline(const std::string& body);
std::optional<std::string> parse_authorize(const std::string& body);
std::optional<StatusRequest> parse_change_status(const std::string& body);
std::optional<SearchRequest> parse_search(const std::string& body);
std::optional<SmsRequest> parse_sms(const std::string& body);

// The body of an authorization blob: count 2, nickname and text (UTF-16).
std::string auth_blob(const std::string& nick_utf8, const std::string& text_utf16);

// Readable name of a packet code for the traffic log.
const char* packet_name(uint32_t msg);

}  // namespace devserver
