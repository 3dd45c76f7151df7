/*
 * Turns the raw input stream into frames and frame bodies into request structs. take_frame() cuts
 * packets by the length in their header; the caller then picks a parser by the frame's msg code.
 * Most parsers read their items in wire order through a ByteReader and test for failure once at
 * the end, so a struct is handed out only when the whole body could be read. Reads advance the
 * reader, so reordering two lines changes the meaning of both.
 */
#include "packet_decode.h"

#include "text_codec.h"
#include "wire.h"

namespace devserver {

using namespace wire;

namespace {

ByteReader reader(const std::string& body) {
    return ByteReader(reinterpret_cast<const uint8_t*>(body.data()), body.size());
}

// Called after the last read: the value may hold incomplete items by then, and this test keeps it
// from the caller.
template <typename T>
std::optional<T> checked(const ByteReader& in, T value) {
    if (in.failed()) return std::nullopt;
    return value;
}

// Search parameters whose values travel as UTF-16: nickname, first and last name.
bool is_utf16_param(uint32_t number) {
    // Numbers 2, 3 and 4 qualify; the values of 1 or 5 are passed on as received.
    return number >= 2 && number <= 4;
}

}  // namespace

// Takes bytes from the input only when it returns Ready; the other results leave both input and
// frame as they were. A caller can therefore append more bytes and try again after NeedMore.
FrameResult take_frame(std::string& input, size_t max_body, Frame& frame) {
    if (input.size() < ZOLM_HEADER_SIZE) return FrameResult::NeedMore;
    const auto* p = reinterpret_cast<const uint8_t*>(input.data());
    if (load_u32(p) != ZOLM_HEADER_MAGIC) return FrameResult::BadMagic;
    // The body length sits at offset 16, after magic, protocol, sequence number and packet code;
    // make_packet() writes the same order.
    uint32_t dlen = load_u32(p + 16);
    // Tested before waiting for the body, so an excessive length is refused as soon as the header
    // is in.
    if (dlen > max_body) return FrameResult::TooLarge;
    // The subtraction cannot wrap, since the first check ensured a full header. With a length of
    // 12, 10 bytes after the header mean waiting; with 15, 12 are taken and 3 stay for the next
    // packet.
    if (input.size() - ZOLM_HEADER_SIZE < dlen) return FrameResult::NeedMore;
    frame.proto = load_u32(p + 4);
    frame.seq = load_u32(p + 8);
    frame.msg = load_u32(p + 12);
    frame.body.assign(input, ZOLM_HEADER_SIZE, dlen);
    input.erase(0, ZOLM_HEADER_SIZE + dlen);
    return FrameResult::Ready;
}

std::optional<LoginRequest> parse_login(const std::string& body) {
    ByteReader in = reader(body);
    LoginRequest r;
    r.user = in.lps();
    r.password = in.lps();
    r.status = in.u32();
    r.uri = in.lps();
    r.title = utf16le_to_utf8(in.lps());
    // The value is dropped, but the read is needed to step over the item and reach com_support.
    in.lps();  // description: always empty
    r.com_support = in.u32();
    r.user_agent = in.lps();
    r.lang = in.lps();
    r.client_desc = in.lps();
    return checked(in, std::move(r));
}

std::optional<MessageRequest> parse_message(const std::string& body) {
    ByteReader in = reader(body);
    MessageRequest r;
    r.flags = in.u32();
    std::string recipients = in.lps();
    r.text_utf16 = in.lps();
    r.rtf_item = in.lps();
    // The outer body has to be sound before the recipient item is interpreted.
    if (in.failed()) return std::nullopt;
    // Without the multicast flag the item is one address. With it, the item is a list of
    // length-prefixed strings and needs a reader of its own.
    if (!(r.flags & ZOLM_MSG_MULTICAST)) {
        r.recipients.push_back(std::move(recipients));
        return r;
    }
    ByteReader list = reader(recipients);
    while (list.remaining() > 0) r.recipients.push_back(list.lps());
    // It is the inner list that is tested here: one cut in the middle rejects the whole message,
    // while an empty one gives a message with no recipients.
    return checked(list, std::move(r));
}

std::optional<ReceiptRequest> parse_receipt(const std::string& body) {
    ByteReader in = reader(body);
    ReceiptRequest r;
    r.from = in.lps();
    r.msg_id = in.u32();
    return checked(in, std::move(r));
}

std::optional<AddContactRequest> parse_add_contact(const std::string& body) {
    ByteReader in = reader(body);
    AddContactRequest r;
    r.flags = in.u32();
    r.group_id = in.u32();
    r.contact = in.lps();
    // Only the name is converted from UTF-16; the other strings stay as received.
    r.name = utf16le_to_utf8(in.lps());
    r.phone = in.lps();
    r.auth_blob = in.lps();
    r.actions = in.u32();
    return checked(in, std::move(r));
}

// Unlike an add request, the body starts with the contact's id and ends at the phone, with no blob
// or actions.
std::optional<ModifyContactRequest> parse_modify_contact(const std::string& body) {
    ByteReader in = reader(body);
    ModifyContactRequest r;
    r.id = in.u32();
    r.flags = in.u32();
    r.group_id = in.u32();
    r.contact = in.lps();
    r.name = utf16le_to_utf8(in.lps());
    r.phone = in.lps();
    return checked(in, std::move(r));
}

// The id is a fixed number of raw bytes with no length prefix. A shorter body is refused; bytes
// beyond the id are ignored.
std::optional<Uidl> parse_delete_offline(const std::string& body) {
    Uidl uidl{};
    if (body.size() < uidl.size()) return std::nullopt;
    for (size_t i = 0; i < uidl.size(); ++i) uidl[i] = uint8_t(body[i]);
    return uidl;
}

std::optional<std::string> parse_authorize(const std::string& body) {
    ByteReader in = reader(body);
    std::string user = in.lps();
    return checked(in, std::move(user));
}

std::optional<StatusRequest> parse_change_status(const std::string& body) {
    ByteReader in = reader(body);
    StatusRequest r;
    r.status = in.u32();
    r.uri = in.lps();
    r.title = utf16le_to_utf8(in.lps());
    in.lps();  // description: always empty
    r.com_support = in.u32();
    return checked(in, std::move(r));
}

std::optional<SearchRequest> parse_search(const std::string& body) {
    ByteReader in = reader(body);
    SearchRequest r;
    // The body has no count, so number and value pairs are read until it ends. An empty body is a
    // valid search without parameters.
    while (in.remaining() > 0) {
        uint32_t number = in.u32();
        std::string value = in.lps();
        r.emplace_back(number, is_utf16_param(number) ? utf16le_to_utf8(value) : value);
    }
    return checked(in, std::move(r));
}

std::optional<SmsRequest> parse_sms(const std::string& body) {
    ByteReader in = reader(body);
    SmsRequest r;
    r.flags = in.u32();
    r.phone = in.lps();
    r.text = utf16le_to_utf8(in.lps());
    return checked(in, std::move(r));
}

// The nickname is converted here, while the text must already be UTF-16.
std::string auth_blob(const std::string& nick_utf8, const std::string& text_utf16) {
    ByteWriter blob;
    blob.u32(2).lps(utf8_to_utf16le(nick_utf8)).lps(text_utf16);
    const Bytes& bytes = blob.bytes();
    return base64_encode(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Returns string literals, so the caller frees nothing, and a code outside the list gives
// "unknown" instead of null.
const char* packet_name(uint32_t msg) {
    switch (msg) {
        case ZOLM_CS_HELLO:
            return "hello";
        case ZOLM_CS_HELLO_ACK:
            return "hello-ack";
        case ZOLM_CS_LOGIN_ACK:
            return "login-ack";
        case ZOLM_CS_LOGIN_REJ:
            return "login-rej";
        case ZOLM_CS_PING:
            return "ping";
        case ZOLM_CS_MESSAGE:
            return "message";
        // Despite the constant's name, this packet carries a whole message with sender and text,
        // as message_ack() builds it.
        case ZOLM_CS_MESSAGE_ACK:
            return "message-in";
        case ZOLM_CS_USER_STATUS:
            return "user-status";
        case ZOLM_CS_MESSAGE_RECV:
            return "receipt";
        case ZOLM_CS_MESSAGE_STATUS:
            return "delivery-status";
        case ZOLM_CS_LOGOUT:
            return "logout";
        case ZOLM_CS_CONNECTION_PARAMS:
            return "connection-params";
        case ZOLM_CS_USER_INFO:
            return "user-info";
        case ZOLM_CS_ADD_CONTACT:
            return "add-contact";
        case ZOLM_CS_ADD_CONTACT_ACK:
            return "add-contact-ack";
        case ZOLM_CS_MODIFY_CONTACT:
            return "modify-contact";
        case ZOLM_CS_MODIFY_CONTACT_ACK:
            return "modify-contact-ack";
        case ZOLM_CS_OFFLINE_MESSAGE_ACK:
            return "offline-message";
        case ZOLM_CS_DELETE_OFFLINE_MESSAGE:
            return "delete-offline";
        case ZOLM_CS_AUTHORIZE:
            return "authorize";
        case ZOLM_CS_AUTHORIZE_ACK:
            return "authorize-ack";
        case ZOLM_CS_CHANGE_STATUS:
            return "change-status";
        case ZOLM_CS_GET_WEBS_SESSION:
            return "webs-session";
        case ZOLM_CS_GET_WEBS_SESSION_ACK:
            return "webs-session-ack";
        case ZOLM_CS_ANKETA_INFO:
            return "anketa";
        case ZOLM_CS_WP_REQUEST:
            return "search";
        case ZOLM_CS_MAILBOX_STATUS:
            return "mailbox-status";
        case ZOLM_CS_CONTACT_LIST:
            return "contact-list";
        case ZOLM_CS_LOGIN:
            return "login";
        case ZOLM_CS_SMS:
            return "sms";
        case ZOLM_CS_SMS_ACK:
            return "sms-ack";
        case ZOLM_CS_NEW_MAIL:
            return "new-mail";
        default:
            return "unknown";
    }
}

}  // namespace devserver
