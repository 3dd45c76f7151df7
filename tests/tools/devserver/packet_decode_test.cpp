// The stand-in's reading of client requests, against byte vectors written by
// hand from the documented request layouts.
#include "packet_decode.h"

#include <gtest/gtest.h>

#include "golden.h"
#include "text_codec.h"

namespace {

using namespace devserver;
using golden::bytes;

// Strings are a u32 byte count followed by the bytes, and numbers are little-endian u32. The title
// is UTF-16 (20 00, so a count of 2) while the other strings have one byte per character. The zero
// after the title is not checked by the test below.
const std::string kLogin = bytes(
    "03 00 00 00 61 40 62  02 00 00 00 70 77  01 00 00 00  01 00 00 00 75"
    " 02 00 00 00 20 00  00 00 00 00  17 00 00 00  01 00 00 00 6b"
    " 02 00 00 00 72 75  01 00 00 00 64");
// In order: flags, recipient, text and a last item. The text "hi" is UTF-16, so its count is 4
// bytes and not 2 characters.
const std::string kMessage =
    bytes("00 00 00 00  03 00 00 00 61 40 62  04 00 00 00 68 00 69 00  01 00 00 00 20");
// Flag 0x1000 marks a list of recipients. The outer count 0x0e is 14, the size of two inner
// strings of 4 + 3 bytes each; the text and last item follow as in a message to one.
const std::string kMulticast = bytes(
    "00 10 00 00  0e 00 00 00 03 00 00 00 61 40 62 03 00 00 00 63 40 64"
    " 04 00 00 00 68 00 69 00  01 00 00 00 20");
const std::string kReceipt = bytes("03 00 00 00 61 40 62 07 00 00 00");
// The second number is the group. Of the four strings, only the name is UTF-16; the number before
// the group and the one at the end are not checked.
const std::string kAddContact = bytes(
    "00 00 00 00  01 00 00 00  03 00 00 00 61 40 62  02 00 00 00 4e 00  01 00 00 00 20"
    " 04 00 00 00 51 51 3d 3d  00 00 00 00");
// 0x15 is the contact's id, 21, and the next number holds the flags.
const std::string kModifyContact = bytes(
    "15 00 00 00  01 00 00 00  00 00 00 00  03 00 00 00 61 40 62  02 00 00 00 4e 00"
    " 01 00 00 00 20");
const std::string kAuthorize = bytes("03 00 00 00 61 40 62");
const std::string kChangeStatus = bytes(
    "04 00 00 00  0a 00 00 00 73 74 61 74 75 73 5f 64 6e 64  02 00 00 00 20 00"
    " 00 00 00 00  17 00 00 00");
// Two pairs of a field number and a string: field 2 with "Al" in UTF-16 (12 bytes in all) and
// field 9 with a one-byte "1" (9 bytes). The cuts tested further down depend on these sizes.
const std::string kSearch = bytes("02 00 00 00 04 00 00 00 41 00 6c 00 09 00 00 00 01 00 00 00 31");
const std::string kSms = bytes("00 00 00 00 05 00 00 00 2b 31 35 35 35 04 00 00 00 68 00 69 00");

TEST(DevserverDecode, Login) {
    auto r = parse_login(kLogin);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->user, "a@b");
    EXPECT_EQ(r->password, "pw");
    EXPECT_EQ(r->status, 1u);
    EXPECT_EQ(r->uri, "u");
    EXPECT_EQ(r->title, " ");
    EXPECT_EQ(r->com_support, 0x17u);
    EXPECT_EQ(r->user_agent, "k");
    EXPECT_EQ(r->lang, "ru");
    EXPECT_EQ(r->client_desc, "d");
}

TEST(DevserverDecode, MessageToOneAndToSeveral) {
    auto one = parse_message(kMessage);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->recipients, std::vector<std::string>{"a@b"});
    // The parser hands the message text on as UTF-16, unlike the contact names and the login
    // title, which it has already converted; so the test converts it here.
    EXPECT_EQ(utf16le_to_utf8(one->text_utf16), "hi");
    EXPECT_EQ(one->rtf_item, " ");

    auto several = parse_message(kMulticast);
    ASSERT_TRUE(several);
    EXPECT_EQ(several->flags, 0x1000u);
    EXPECT_EQ(several->recipients, (std::vector<std::string>{"a@b", "c@d"}));
}

TEST(DevserverDecode, ContactRequests) {
    auto add = parse_add_contact(kAddContact);
    ASSERT_TRUE(add);
    EXPECT_EQ(add->group_id, 1u);
    EXPECT_EQ(add->contact, "a@b");
    EXPECT_EQ(add->name, "N");
    EXPECT_EQ(add->phone, " ");
    EXPECT_EQ(add->auth_blob, "QQ==");

    auto modify = parse_modify_contact(kModifyContact);
    ASSERT_TRUE(modify);
    EXPECT_EQ(modify->id, 21u);
    EXPECT_EQ(modify->flags, 1u);
    EXPECT_EQ(modify->name, "N");

    // With value_or a refused body shows up as a failed comparison instead of a read from an empty
    // optional.
    EXPECT_EQ(parse_authorize(kAuthorize).value_or(""), "a@b");
    auto uidl = parse_delete_offline(bytes("01 02 03 04 05 06 07 08"));
    ASSERT_TRUE(uidl);
    // The body is eight raw bytes with no count in front; checking the last one shows that they
    // were kept in order up to the end.
    EXPECT_EQ((*uidl)[7], 8);
}

TEST(DevserverDecode, StatusSearchSmsReceipt) {
    auto status = parse_change_status(kChangeStatus);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, 4u);
    EXPECT_EQ(status->uri, "status_dnd");
    EXPECT_EQ(status->com_support, 0x17u);

    auto search = parse_search(kSearch);
    ASSERT_TRUE(search);
    // Both values come out as UTF-8, although field 2 was sent as UTF-16 and field 9 was not.
    EXPECT_EQ(*search, (SearchRequest{{2, "Al"}, {9, "1"}}));
    // An empty body is a search with no pairs, which is valid.
    EXPECT_TRUE(parse_search("").has_value());

    auto sms = parse_sms(kSms);
    ASSERT_TRUE(sms);
    EXPECT_EQ(sms->phone, "+1555");
    EXPECT_EQ(sms->text, "hi");

    auto receipt = parse_receipt(kReceipt);
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->from, "a@b");
    EXPECT_EQ(receipt->msg_id, 7u);
}

// Takes each body in the table at every length from 0 to one byte short. This works only for
// layouts in which no shorter prefix is a whole request. Searches are therefore left out of the
// table: cut after 12 bytes, kSearch would still be a valid search with one pair.
TEST(DevserverDecode, EveryBodyCutShortIsRefused) {
    struct Cut {
        const char* name;
        const std::string& body;
        bool (*parses)(const std::string&);
    };
    const Cut cuts[] = {
        {"login", kLogin, [](const std::string& b) { return parse_login(b).has_value(); }},
        {"message", kMessage, [](const std::string& b) { return parse_message(b).has_value(); }},
        {"multicast", kMulticast,
         [](const std::string& b) { return parse_message(b).has_value(); }},
        {"receipt", kReceipt, [](const std::string& b) { return parse_receipt(b).has_value(); }},
        {"add", kAddContact, [](const std::string& b) { return parse_add_contact(b).has_value(); }},
        {"modify", kModifyContact,
         [](const std::string& b) { return parse_modify_contact(b).has_value(); }},
        {"authorize", kAuthorize,
         [](const std::string& b) { return parse_authorize(b).has_value(); }},
        {"status", kChangeStatus,
         [](const std::string& b) { return parse_change_status(b).has_value(); }},
        {"sms", kSms, [](const std::string& b) { return parse_sms(b).has_value(); }},
    };
    for (const Cut& cut : cuts) {
        // The whole body must be accepted first; otherwise a parser that refuses everything would
        // pass the loop below.
        EXPECT_TRUE(cut.parses(cut.body)) << cut.name;
        for (size_t len = 0; len < cut.body.size(); ++len)
            EXPECT_FALSE(cut.parses(cut.body.substr(0, len))) << cut.name << " cut at " << len;
    }
    // Seven bytes, one fewer than the fixed size of eight.
    EXPECT_FALSE(parse_delete_offline(bytes("01 02 03 04 05 06 07")));
    // A search body is a run of pairs: only a pair cut in two is refused.
    EXPECT_FALSE(parse_search(kSearch.substr(0, 10)));
    // Ten bytes end inside the text of the first pair; fourteen end two bytes into the field
    // number of the second.
    EXPECT_FALSE(parse_search(kSearch.substr(0, 14)));
    // A multicast list whose inner length overruns the item.
    EXPECT_FALSE(
        parse_message(bytes("00 10 00 00 05 00 00 00 09 00 00 00 61 00 00 00 00 00 00 00 00")));
}

// Builds a header without a body: five fields and six zero words, 11 * 4 = 44 bytes. dlen is
// written as given, so a test can announce a body that it does not supply.
std::string header(uint32_t seq, uint32_t msg, uint32_t dlen) {
    ByteWriter w;
    w.u32(0xDEADBEEF).u32(0x00010012).u32(seq).u32(msg).u32(dlen).u32(0).u32(0);
    for (int i = 0; i < 4; ++i) w.u32(0);
    return std::string(w.bytes().begin(), w.bytes().end());
}

TEST(DevserverFraming, CutsPacketsAndWaitsForTheRest) {
    // The packets take 44, 47 and 44 bytes. With the last 10 held back, the first two are complete
    // and 34 bytes of the third header remain.
    std::string input = header(1, 0x1001, 0) + header(2, 0x1011, 3) + "abc" + header(3, 0x1006, 0);
    std::string tail = input.substr(input.size() - 10);
    input.resize(input.size() - 10);
    Frame f;
    ASSERT_EQ(take_frame(input, 100, f), FrameResult::Ready);
    EXPECT_EQ(f.seq, 1u);
    EXPECT_EQ(f.msg, 0x1001u);
    ASSERT_EQ(take_frame(input, 100, f), FrameResult::Ready);
    EXPECT_EQ(f.body, "abc");
    // A partial packet has to stay in the input untouched, because the tail is appended to it and
    // the whole is read again.
    EXPECT_EQ(take_frame(input, 100, f), FrameResult::NeedMore);
    input += tail;
    ASSERT_EQ(take_frame(input, 100, f), FrameResult::Ready);
    EXPECT_EQ(f.msg, 0x1006u);
    // take_frame removes each packet it returns, so nothing may be left after the third.
    EXPECT_TRUE(input.empty());
}

TEST(DevserverFraming, RefusesBadMagicAndOversizedBodies) {
    Frame f;
    std::string bad = header(1, 0x1001, 0);
    // The magic is stored lowest byte first, so this changes 0xDEADBEEF to 0xDEADBE00.
    bad[0] = 0;
    EXPECT_EQ(take_frame(bad, 100, f), FrameResult::BadMagic);
    // One byte over the limit of 100. No body follows, so the refusal has to come from the
    // announced length alone and not after waiting for more input.
    std::string big = header(1, 0x1008, 101);
    EXPECT_EQ(take_frame(big, 100, f), FrameResult::TooLarge);
    // Adding the 44 header bytes to this length in 32 bits would wrap round to 43 and look small,
    // so the length must be checked in a way that does not overflow.
    std::string huge = header(1, 0x1008, 0xFFFFFFFF);
    EXPECT_EQ(take_frame(huge, 100, f), FrameResult::TooLarge);
}

// The nickname is passed as UTF-8 and the text as UTF-16 already. The text needs its explicit
// length of 2, since a std::string made from the literal alone would stop at the zero byte.
TEST(DevserverDecode, AuthorizationBlobLayout) {
    // u32 2, LPS UTF-16 nickname, LPS UTF-16 text, then base64.
    EXPECT_EQ(base64_decode(auth_blob("N", std::string("h\0", 2))),
              bytes("02 00 00 00 02 00 00 00 4e 00 02 00 00 00 68 00"));
}

}  // namespace
