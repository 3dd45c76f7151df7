/*
 * Builds complete outgoing packets as byte strings, one function per packet kind. Each function
 * writes its items in wire order into a ByteWriter, and make_packet() puts the header in front, so
 * the header layout is written in one place. No state is shared: the caller supplies the sequence
 * number and passes on the bytes. Text that travels as UTF-16 is converted here, while other
 * strings are written as given.
 */
#include "packet_encode.h"

#include "text_codec.h"
#include "wire.h"

namespace devserver {

using namespace wire;

namespace {

// Writes one placeholder per mask letter, as the reader expects a value for each announced field.
// "us" gives a zero number and then an empty string; other letters write nothing.
void put_extra_fields(ByteWriter& out, const std::string& mask) {
    for (char letter : mask) {
        if (letter == 'u') out.u32(0);
        if (letter == 's') out.lps(std::string_view{});
    }
}

// Shared by two packets that differ only in the user and user_agent items. These sit in the middle
// and at the end, so the flag is tested twice.
Bytes status_body(const OutStatus& s, bool with_user) {
    ByteWriter body;
    body.u32(s.status).lps(s.uri).lps(utf8_to_utf16le(s.title)).lps(utf8_to_utf16le(s.desc));
    if (with_user) body.lps(s.user);
    body.u32(s.com_support);
    if (with_user) body.lps(s.user_agent);
    return body.take();
}

Bytes single_u32(uint32_t msg, uint32_t seq, uint32_t value) {
    return make_packet(msg, seq, ByteWriter().u32(value).take());
}

}  // namespace

// The header is eleven 32-bit values, 44 bytes, with the body length as the fifth. A 4-byte body
// therefore gives a packet of 48 bytes.
Bytes make_packet(uint32_t msg, uint32_t seq, const Bytes& body) {
    ByteWriter out;
    out.u32(ZOLM_HEADER_MAGIC).u32(ZOLM_PROTO_VERSION).u32(seq).u32(msg);
    out.u32(uint32_t(body.size())).u32(0).u32(0);
    for (int i = 0; i < 4; ++i) out.u32(0);
    out.raw(body);
    return out.take();
}

Bytes hello_ack(uint32_t seq, uint32_t ping_period) {
    return single_u32(ZOLM_CS_HELLO_ACK, seq, ping_period);
}

Bytes login_ack(uint32_t seq) {
    // An empty body is still a full packet: the header alone, with length 0.
    return make_packet(ZOLM_CS_LOGIN_ACK, seq, {});
}

Bytes login_rej(uint32_t seq, const std::string& reason) {
    return make_packet(ZOLM_CS_LOGIN_REJ, seq, ByteWriter().lps(reason).take());
}

Bytes message_ack(uint32_t seq, const OutMessage& m) {
    ByteWriter body;
    body.u32(m.msg_id).u32(m.flags).lps(m.from).lps(m.text_item);
    // The flags sent above tell the reader whether a rich-text item follows, so this condition
    // must match them. An authorization message leaves the item out even if the RTF flag is set.
    if ((m.flags & ZOLM_MSG_RTF) && !(m.flags & ZOLM_MSG_AUTHORIZE)) body.lps(m.rtf_item);
    return make_packet(ZOLM_CS_MESSAGE_ACK, seq, body.bytes());
}

Bytes user_status(uint32_t seq, const OutStatus& status) {
    return make_packet(ZOLM_CS_USER_STATUS, seq, status_body(status, true));
}

Bytes message_status(uint32_t seq, uint32_t status) {
    return single_u32(ZOLM_CS_MESSAGE_STATUS, seq, status);
}

Bytes logout(uint32_t seq, uint32_t reason) {
    return single_u32(ZOLM_CS_LOGOUT, seq, reason);
}

Bytes connection_params(uint32_t seq, uint32_t ping_period) {
    return single_u32(ZOLM_CS_CONNECTION_PARAMS, seq, ping_period);
}

Bytes user_info(uint32_t seq, const std::vector<std::pair<std::string, std::string>>& params) {
    ByteWriter body;
    // There is no count of pairs; the end of the body ends the list.
    for (const auto& [name, value] : params) body.lps(name).lps(utf8_to_utf16le(value));
    return make_packet(ZOLM_CS_USER_INFO, seq, body.bytes());
}

Bytes add_contact_ack(uint32_t seq, uint32_t status, uint32_t contact_id) {
    ByteWriter body;
    body.u32(status);
    // On failure the body is the status alone, so a reader must look at the status before it
    // expects an id.
    if (status == CONTACT_OPER_SUCCESS) body.u32(contact_id);
    return make_packet(ZOLM_CS_ADD_CONTACT_ACK, seq, body.bytes());
}

Bytes modify_contact_ack(uint32_t seq, uint32_t status) {
    return single_u32(ZOLM_CS_MODIFY_CONTACT_ACK, seq, status);
}

Bytes offline_message(uint32_t seq, const Uidl& uidl, const std::string& mime_text) {
    ByteWriter body;
    // The id goes out raw, without a length prefix, the same form parse_delete_offline() reads
    // back.
    body.raw(Bytes(uidl.begin(), uidl.end())).lps(mime_text);
    return make_packet(ZOLM_CS_OFFLINE_MESSAGE_ACK, seq, body.bytes());
}

Bytes authorize_ack(uint32_t seq, const std::string& user) {
    return make_packet(ZOLM_CS_AUTHORIZE_ACK, seq, ByteWriter().lps(user).take());
}

Bytes change_status(uint32_t seq, const OutStatus& status) {
    return make_packet(ZOLM_CS_CHANGE_STATUS, seq, status_body(status, false));
}

Bytes webs_session_ack(uint32_t seq, uint32_t status, const std::string& ticket) {
    ByteWriter body;
    body.u32(status);
    // As with the contact id, the extra item is present only for one status value.
    if (status == 1) body.lps(ticket);
    return make_packet(ZOLM_CS_GET_WEBS_SESSION_ACK, seq, body.bytes());
}

// The match is exact and case-sensitive: "Nickname" is converted, "nickname" is not.
bool is_utf16_column(const std::string& name) {
    for (const char* column :
         {"Nickname", "FirstName", "LastName", "Location", "status_title", "status_desc"})
        if (name == column) return true;
    return false;
}

Bytes anketa_info(uint32_t seq, uint32_t status, const ProfileTable& table) {
    ByteWriter body;
    body.u32(status);
    // Any other status sends no counts, fields or rows.
    if (status == 1) {
        body.u32(uint32_t(table.fields.size())).u32(table.max_rows).u32(table.server_time);
        for (const std::string& field : table.fields) body.lps(field);
        for (const auto& row : table.rows)
            for (size_t i = 0; i < table.fields.size(); ++i) {
                // Each row must fill every column, because values are told apart by position
                // alone. With two fields, a row of one value gets an empty second one; values
                // beyond the field count are left out.
                const std::string value = i < row.size() ? row[i] : std::string();
                body.lps(is_utf16_column(table.fields[i]) ? utf8_to_utf16le(value) : value);
            }
    }
    return make_packet(ZOLM_CS_ANKETA_INFO, seq, body.bytes());
}

Bytes mailbox_status(uint32_t seq, uint32_t unread) {
    return single_u32(ZOLM_CS_MAILBOX_STATUS, seq, unread);
}

Bytes contact_list(uint32_t seq, const ContactListBody& list) {
    ByteWriter body;
    // Groups are counted here, but contacts are not: they run to the end of the body and so have
    // to come last.
    body.u32(0).u32(uint32_t(list.groups.size()));
    // The masks describe the fields of each entry, one letter per field. The loops below have to
    // write the same fields in the same order, with the extra ones at the end, or every later
    // entry is misread.
    body.lps(std::string(GROUP_MASK_BASE) + list.group_extra);
    body.lps(std::string(CONTACT_MASK_BASE) + list.contact_extra);
    for (const ListGroup& g : list.groups) {
        body.u32(g.flags).lps(utf8_to_utf16le(g.name));
        put_extra_fields(body, list.group_extra);
    }
    for (const ListContact& c : list.contacts) {
        body.u32(c.flags).u32(c.group).lps(c.email).lps(utf8_to_utf16le(c.nick));
        body.u32(c.server_flags).u32(c.status).lps(c.phone).lps(c.uri);
        body.lps(utf8_to_utf16le(c.title)).lps(utf8_to_utf16le(c.desc));
        body.u32(c.com_support).lps(c.user_agent);
        put_extra_fields(body, list.contact_extra);
    }
    return make_packet(ZOLM_CS_CONTACT_LIST, seq, body.bytes());
}

Bytes sms_ack(uint32_t seq, uint32_t status) {
    return single_u32(ZOLM_CS_SMS_ACK, seq, status);
}

Bytes new_mail(uint32_t seq, uint32_t unread, const std::string& from, const std::string& subject,
               const Uidl& mail_id) {
    ByteWriter body;
    // Sender and subject are written without conversion, and the mail id closes the body as raw
    // bytes.
    body.u32(unread).lps(from).lps(subject).raw(Bytes(mail_id.begin(), mail_id.end()));
    return make_packet(ZOLM_CS_NEW_MAIL, seq, body.bytes());
}

}  // namespace devserver
