// The stand-in's packets against byte vectors written by hand from the
// documented layouts.
#include "packet_encode.h"

#include <gtest/gtest.h>

#include "golden.h"

namespace {

using namespace devserver;

// The header fills the first 44 bytes: sequence 1 at offset 8, message 0x1002 at 12 and body
// length 4 at 16, followed by 24 zero bytes. The body is the 30 passed in, written as 1e 00 00 00.
TEST(DevserverEncode, HeaderIsFortyFourLittleEndianBytes) {
    EXPECT_EQ(golden::hex(hello_ack(1, 30)), golden::norm(R"(
        ef be ad de  12 00 01 00  01 00 00 00  02 10 00 00  04 00 00 00
        00 00 00 00  00 00 00 00
        00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
        1e 00 00 00)"));
}

// One encoder call with what it must produce. The packet is already encoded when the table is
// built, so the test body only compares bytes.
struct Case {
    const char* name;
    Bytes packet;
    uint32_t msg;
    uint32_t seq;
    // Hex of the bytes after the header only. Spaces are for reading, as both sides are brought to
    // one form before comparison.
    const char* body;
};

OutMessage message(uint32_t flags) {
    OutMessage m;
    m.msg_id = 7;
    m.flags = flags;
    m.from = "a@b";
    // The explicit length keeps the embedded zero bytes; without it the string would end after
    // "h". The four bytes are "hi" in UTF-16LE.
    m.text_item = std::string("h\0i\0", 4);
    // Filled in whatever the flags are, so the case with flags 0 shows that the encoder itself
    // leaves the item out.
    m.rtf_item = "QQ==";
    return m;
}

ContactListBody one_group_one_contact() {
    ContactListBody list;
    // The index is in the top byte, so in little-endian order it comes last: 00 00 00 01.
    list.groups.push_back({0x01000000, "G"});
    ListContact c;
    c.email = "a@b";
    c.nick = "N";
    c.server_flags = 1;
    c.status = 1;
    c.uri = "u";
    c.com_support = 3;
    c.user_agent = "x";
    list.contacts.push_back(c);
    // Each letter lengthens the layout string sent ahead of the records. The group layout becomes
    // "usu" and the contact layout gains a final "s", and each record then ends in four more zero
    // bytes: a zero number or an empty string.
    list.group_extra = "u";
    list.contact_extra = "s";
    return list;
}

ProfileTable two_columns() {
    ProfileTable t;
    // The row's values are encoded per column: "a" under Username goes out as one byte, "b" under
    // Nickname as UTF-16LE.
    t.fields = {"Username", "Nickname"};
    t.rows = {{"a", "b"}};
    t.max_rows = 5;
    t.server_time = 0x10;
    return t;
}

// Eight distinct bytes, so a swapped order would show. They are written without a length in front.
const Uidl kId = {1, 2, 3, 4, 5, 6, 7, 8};

class DevserverEncodeBodies : public ::testing::TestWithParam<Case> {};

TEST_P(DevserverEncodeBodies, MatchesLayout) {
    const Case& c = GetParam();
    // Must stop the test here, because the next lines read up to offset 44 without further checks.
    ASSERT_GE(c.packet.size(), 44u);
    std::string body(c.packet.begin() + 44, c.packet.end());
    EXPECT_EQ(load_u32(c.packet.data() + 12), c.msg);
    EXPECT_EQ(load_u32(c.packet.data() + 8), c.seq);
    // The length field counts the body alone, not the 44 header bytes.
    EXPECT_EQ(load_u32(c.packet.data() + 16), body.size());
    EXPECT_EQ(golden::hex(body), golden::norm(c.body));
}

// Several rows check fields that depend on a status: a failed add drops the id 21, a refused
// session drops the ticket, and a search without a result sends just its zero word. The
// change_status row passes "ignored" for two fields that must not appear in the body. The names
// become test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Packets, DevserverEncodeBodies,
    ::testing::Values(
        Case{"login_ack", login_ack(2), 0x1004, 2, ""},
        Case{"login_rej", login_rej(2, "Invalid login"), 0x1005, 2,
             "0d 00 00 00 49 6e 76 61 6c 69 64 20 6c 6f 67 69 6e"},
        Case{"message_rtf", message_ack(3, message(0x80)), 0x1009, 3,
             "07 00 00 00 80 00 00 00 03 00 00 00 61 40 62 04 00 00 00 68 00 69 00"
             " 04 00 00 00 51 51 3d 3d"},
        Case{"message_plain_has_no_rtf_item", message_ack(3, message(0)), 0x1009, 3,
             "07 00 00 00 00 00 00 00 03 00 00 00 61 40 62 04 00 00 00 68 00 69 00"},
        Case{"user_status", user_status(4, {1, "u", "T", "", "a@b", 0x17, "x"}), 0x100f, 4,
             "01 00 00 00 01 00 00 00 75 02 00 00 00 54 00 00 00 00 00"
             " 03 00 00 00 61 40 62 17 00 00 00 01 00 00 00 78"},
        Case{"message_status", message_status(17, 0), 0x1012, 17, "00 00 00 00"},
        Case{"logout", logout(13, 16), 0x1013, 13, "10 00 00 00"},
        Case{"connection_params", connection_params(14, 60), 0x1014, 14, "3c 00 00 00"},
        Case{"user_info", user_info(5, {{"N", "ab"}}), 0x1015, 5,
             "01 00 00 00 4e 04 00 00 00 61 00 62 00"},
        Case{"add_contact_ok", add_contact_ack(6, 0, 21), 0x101a, 6, "00 00 00 00 15 00 00 00"},
        Case{"add_contact_failed_has_no_id", add_contact_ack(6, 5, 21), 0x101a, 6, "05 00 00 00"},
        Case{"modify_contact_ack", modify_contact_ack(18, 1), 0x101c, 18, "01 00 00 00"},
        Case{"offline_message", offline_message(7, kId, "M"), 0x101d, 7,
             "01 02 03 04 05 06 07 08 01 00 00 00 4d"},
        Case{"authorize_ack", authorize_ack(17, "a@b"), 0x1021, 17, "03 00 00 00 61 40 62"},
        Case{"change_status", change_status(12, {2, "u", "", "", "ignored", 0, "ignored"}), 0x1022,
             12, "02 00 00 00 01 00 00 00 75 00 00 00 00 00 00 00 00 00 00 00 00"},
        Case{"webs_session_ticket", webs_session_ack(8, 1, "t"), 0x1025, 8,
             "01 00 00 00 01 00 00 00 74"},
        Case{"webs_session_refused", webs_session_ack(8, 0, "t"), 0x1025, 8, "00 00 00 00"},
        Case{"anketa", anketa_info(9, 1, two_columns()), 0x1028, 9,
             "01 00 00 00 02 00 00 00 05 00 00 00 10 00 00 00"
             " 08 00 00 00 55 73 65 72 6e 61 6d 65 08 00 00 00 4e 69 63 6b 6e 61 6d 65"
             " 01 00 00 00 61 02 00 00 00 62 00"},
        Case{"anketa_not_found", anketa_info(9, 0, two_columns()), 0x1028, 9, "00 00 00 00"},
        Case{"mailbox_status", mailbox_status(15, 2), 0x1033, 15, "02 00 00 00"},
        Case{"contact_list", contact_list(10, one_group_one_contact()), 0x1037, 10,
             "00 00 00 00 01 00 00 00 03 00 00 00 75 73 75"
             " 0d 00 00 00 75 75 73 73 75 75 73 73 73 73 75 73 73"
             " 00 00 00 01 02 00 00 00 47 00 00 00 00 00"
             " 00 00 00 00 00 00 00 00 03 00 00 00 61 40 62 02 00 00 00 4e 00"
             " 01 00 00 00 01 00 00 00 00 00 00 00 01 00 00 00 75 00 00 00 00 00 00 00 00"
             " 03 00 00 00 01 00 00 00 78 00 00 00 00"},
        Case{"sms_ack", sms_ack(16, 1), 0x1040, 16, "01 00 00 00"},
        Case{"new_mail", new_mail(11, 3, "f", "s", kId), 0x1048, 11,
             "03 00 00 00 01 00 00 00 66 01 00 00 00 73 01 02 03 04 05 06 07 08"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
