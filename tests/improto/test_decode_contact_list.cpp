// The contact list with its type masks, and profile/search tables, including
// the hostile counts a server can send.
#include "decode.h"
#include "decode_fixture.h"

namespace {

using wire::Body;

// Builds contact list and anketa packets byte by byte, decodes them through the fixture and checks
// the resulting tables, or that decoding fails. In a contact list, masks describe the records: 'u'
// is a 32-bit number and 's' a length-prefixed string (LPS), and letters after the known ones are
// fields to skip. Groups come with a count, contacts without one, so their number has to be found
// by walking the mask to the end of the body. Anketa rows likewise run until the data or the row
// limit ends. The helpers write well-formed data, which the failure tests then cut or contradict.
constexpr char C_MASK[] = "uussuussssus";

// One group record for the mask "us": the flags, then the name as UTF-16.
void group(Body& b, uint32_t flags, const std::u16string& name) {
    b.u32(flags).utf16(name);
}

// One contact record, field by field in the order of C_MASK: two numbers, two strings, two
// numbers, four strings, a number and a string. Changing a field here means changing the mask too.
// The group is id % 2, so contacts 0 and 2 fall in group 0 and contact 1 in group 1.
void contact(Body& b, uint32_t id, const std::u16string& nick) {
    b.u32(0)          // flags
        .u32(id % 2)  // group
        .str(std::string("c").append(std::to_string(id)) + "@example.org")
        .utf16(nick)
        .u32(CONTACT_SERVER_FLAG_NOT_AUTHORIZED)
        .u32(ZOLM_STATUS_ONLINE)
        .str("+7000" + std::to_string(id))
        .str("status_1")
        .utf16(u"В сети")
        .utf16(u"")
        .u32(0x17)
        .str("agent");
}

// A list with status 0, two groups and three contacts; extra() appends the
// fields that the masks' extra letters describe to every record.
Body contactList(const std::string& gMask, const std::string& cMask,
                 void (*extra)(Body&) = nullptr) {
    Body b;
    // Status, group count and the two masks come first; no contact count is written, so the 3 that
    // the tests expect must be derived from the bytes.
    b.u32(0).u32(2).str(gMask).str(cMask);
    group(b, 0, u"Друзья");
    group(b, 0, u"Работа");
    const std::u16string nicks[] = {u"Ваня", u"Маша", u"Петя"};
    for (uint32_t i = 0; i < 3; ++i) {
        contact(b, i, nicks[i]);
        // The extra fields go inside the contact's record, right after its named fields. Groups
        // get none here; a test that needs them writes its own body.
        if (extra != nullptr) extra(b);
    }
    return b;
}

TEST_F(DecodeTest, ContactListWithExactAndExtendedMasks) {
    struct Case {
        const char* name;
        std::string cMask;
        void (*extra)(Body&);
    };
    // The last case uses an empty LPS: it still takes four length bytes, so "su" must skip eight
    // bytes per contact.
    const Case cases[] = {
        {"exact mask", C_MASK, nullptr},
        {"extra u32", std::string(C_MASK) + "u", [](Body& b) { b.u32(0xABCD); }},
        {"extra LPS", std::string(C_MASK) + "s", [](Body& b) { b.str("skipped text"); }},
        {"extra u32 and LPS", std::string(C_MASK) + "su", [](Body& b) { b.str("").u32(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(decode(ZOLM_CS_CONTACT_LIST, contactList("us", c.cMask, c.extra)), 0);
        const auto& list = pkt.u.contact_list;
        ASSERT_EQ(list.group_num, 2u);
        ASSERT_EQ(list.contact_num, 3u);
        EXPECT_EQ(text(list.g_mask), "us");
        EXPECT_EQ(text(list.c_mask), c.cMask);
        EXPECT_EQ(text(list.groups[0].name), "Друзья");
        EXPECT_EQ(text(list.groups[1].name), "Работа");
        // Later contacts are checked because a wrongly skipped extra field would shift the start
        // of the records after it.
        EXPECT_EQ(text(list.contacts[1].nick), "Маша");
        EXPECT_EQ(text(list.contacts[2].email), "c2@example.org");
        const TDovContact& first = list.contacts[0];
        EXPECT_EQ(first.group, 0u);
        EXPECT_EQ(first.server_flags, CONTACT_SERVER_FLAG_NOT_AUTHORIZED);
        EXPECT_EQ(first.status, ZOLM_STATUS_ONLINE);
        // The helper appends the id to "+7000", so contact 0 gets "+70000".
        EXPECT_EQ(text(first.phone), "+70000");
        EXPECT_EQ(text(first.spec_status_uri), "status_1");
        EXPECT_EQ(text(first.status_title), "В сети");
        EXPECT_EQ(text(first.status_desc), "");
        EXPECT_EQ(first.com_support, 0x17u);
        EXPECT_EQ(text(first.user_agent), "agent");
    }
}

TEST_F(DecodeTest, GroupMaskExtraFieldsAreSkipped) {
    Body b;
    b.u32(0).u32(1).str("usus").str(C_MASK);
    group(b, 7, u"Семья");
    // These are the third and fourth fields of "usus". If they were not skipped, the contact would
    // be read from the middle of the group.
    b.u32(1).str("group extra");
    contact(b, 0, u"Ваня");
    ASSERT_EQ(decode(ZOLM_CS_CONTACT_LIST, b), 0);
    ASSERT_EQ(pkt.u.contact_list.group_num, 1u);
    EXPECT_EQ(pkt.u.contact_list.groups[0].flags, 7u);
    EXPECT_EQ(pkt.u.contact_list.contact_num, 1u);
}

TEST_F(DecodeTest, ContactListWithOtherStatusHasNoList) {
    // The body claims two groups and stops after the first mask, yet decoding succeeds: with a
    // status other than 0 the rest is not needed and the counts stay 0.
    ASSERT_EQ(decode(ZOLM_CS_CONTACT_LIST, Body().u32(1).u32(2).str("us")), 0);
    EXPECT_EQ(pkt.u.contact_list.status, 1u);
    EXPECT_EQ(pkt.u.contact_list.group_num, 0u);
    EXPECT_EQ(pkt.u.contact_list.contact_num, 0u);
    EXPECT_EQ(pkt.u.contact_list.groups, nullptr);
}

TEST_F(DecodeTest, BadContactListsFailAsAWhole) {
    struct Case {
        const char* name;
        Body body;
    };
    Body cutShort = contactList("us", C_MASK);
    // This takes two bytes from the last contact's user agent, whose length field still says 5.
    cutShort.bytes.resize(cutShort.bytes.size() - 2);
    Body cutInSkippedLps =
        contactList("us", std::string(C_MASK) + "s", [](Body& b) { b.str("x"); });
    // The one byte of the last skipped string is removed while its length stays 1. The named
    // fields are intact, so the skipping step itself has to check the end.
    cutInSkippedLps.bytes.resize(cutInSkippedLps.bytes.size() - 1);
    Body hugeGroupCount;
    // One group follows a claim of 10^9, so the decoder must fail when the data ends rather than
    // rely on the count.
    hugeGroupCount.u32(0).u32(1000000000).str("us").str(C_MASK);
    group(hugeGroupCount, 0, u"g");
    // The mask "ssssuussssus" has the right length but the wrong types at the start, so comparing
    // lengths is not enough. The last body shows that masks are required even when there are no
    // groups.
    const Case cases[] = {
        {"unsupported letter", contactList("us", std::string(C_MASK) + "z")},
        {"unsupported group letter", contactList("usz", C_MASK)},
        {"empty contact mask", contactList("us", "")},
        {"empty group mask", contactList("", C_MASK)},
        {"contact mask shorter than the named fields", contactList("us", "uuss")},
        {"contact mask not starting with the named fields", contactList("us", "ssssuussssus")},
        {"last contact cut short", cutShort},
        {"skipped LPS runs past the end", cutInSkippedLps},
        {"10^9 groups claimed", hugeGroupCount},
        {"masks missing", Body().u32(0).u32(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(decode(ZOLM_CS_CONTACT_LIST, c.body), 0);
    }
}

TEST_F(DecodeTest, CountAndSkipMask) {
    const Body records = Body().u32(1).str("ab").u32(2).str("").u32(3);
    const int end = t.feed(records.bytes);
    int err = 0;
    // The records take 4+6 and 4+4 bytes, which leaves four for the third: its number fits but its
    // string has no length. The complete records are still counted, and err reports the rest.
    EXPECT_EQ(count_mask("us", &t.con, 0, end, &err), 2);
    EXPECT_EQ(err, 1);  // the third record is cut short
    err = 0;
    // The range ends at byte 4, so exactly one number fits and nothing is left over.
    EXPECT_EQ(count_mask("u", &t.con, 0, 4, &err), 1);
    EXPECT_EQ(err, 0);
    int pos = 0;
    // skip_mask moves pos past one record: 4 for the number, 6 for "ab" with its length, 4 for the
    // next number. It ends at 14, inside the second record, since it knows no record borders but
    // the mask it is given.
    skip_mask("usu", &t.con, &pos, end, &err);
    EXPECT_EQ(pos, 4 + 6 + 4);
    EXPECT_EQ(err, 0);
    skip_mask("x", &t.con, &pos, end, &err);
    EXPECT_EQ(err, 1);
}

// An anketa answer with status 1 and the given columns; rows are appended by the test.
Body anketa(uint32_t maxRows, const std::vector<std::string>& columns) {
    Body b;
    // The header is status, column count, row limit and server time; the column names follow, and
    // after them the rows without a count of their own.
    b.u32(1).u32(static_cast<uint32_t>(columns.size())).u32(maxRows).u32(1265000000);
    for (const auto& c : columns) b.str(c);
    return b;
}

TEST_F(DecodeTest, AnketaRowsConvertUtf16Columns) {
    Body b = anketa(5, {"Username", "Nickname", "FirstName", "Location", "Sex"});
    // Username and Sex travel as plain bytes, the other three columns as UTF-16, so the decoder
    // has to choose the conversion by column.
    b.str("ivan").utf16(u"Ваня").utf16(u"Иван").utf16(u"Москва").str("1");
    b.str("masha").utf16(u"Маша").utf16(u"Мария").utf16(u"").str("2");
    ASSERT_EQ(decode(ZOLM_CS_ANKETA_INFO, b, 33), 0);
    const auto& a = pkt.u.anketa;
    EXPECT_EQ(pkt.seq, 33u);
    EXPECT_EQ(a.status, 1u);
    EXPECT_EQ(a.fields_num, 5u);
    EXPECT_EQ(a.max_rows, 5u);
    EXPECT_EQ(a.server_time, 1265000000u);
    // The limit is 5 but two rows arrived; rows_num counts what was read.
    ASSERT_EQ(a.rows_num, 2u);
    EXPECT_EQ(text(a.fields[1]), "Nickname");
    EXPECT_EQ(text(a.rows[0][0]), "ivan");
    EXPECT_EQ(text(a.rows[0][1]), "Ваня");
    EXPECT_EQ(text(a.rows[0][3]), "Москва");
    EXPECT_EQ(text(a.rows[1][2]), "Мария");
    EXPECT_EQ(text(a.rows[1][4]), "2");
}

TEST_F(DecodeTest, AnketaStopsAtMaxRowsAndWithoutColumns) {
    Body limited = anketa(1, {"Username"});
    // The second row lies beyond the limit of 1 and is left unread without an error.
    limited.str("one").str("two");
    ASSERT_EQ(decode(ZOLM_CS_ANKETA_INFO, limited), 0);
    EXPECT_EQ(pkt.u.anketa.rows_num, 1u);

    // Rows are allocated as they arrive, not for the count the server allows.
    Body huge = anketa(0xFFFFFFFF, {"Username"});
    huge.str("only");
    ASSERT_EQ(decode(ZOLM_CS_ANKETA_INFO, huge), 0);
    EXPECT_EQ(pkt.u.anketa.rows_num, 1u);

    Body none = anketa(0, {"Username"});
    none.str("ignored");
    ASSERT_EQ(decode(ZOLM_CS_ANKETA_INFO, none), 0);
    EXPECT_EQ(pkt.u.anketa.rows_num, 0u);

    // No columns: no row can be read, whatever follows.
    Body noColumns = anketa(1000000, {});
    // A row without columns takes no bytes, so a loop that waits for the data to run out would go
    // on to the limit of 1000000.
    noColumns.u32(0).u32(0);
    ASSERT_EQ(decode(ZOLM_CS_ANKETA_INFO, noColumns), 0);
    EXPECT_EQ(pkt.u.anketa.fields_num, 0u);
    EXPECT_EQ(pkt.u.anketa.rows_num, 0u);

    // With status 0 the claimed three columns are not read, so their missing names do no harm.
    ASSERT_EQ(decode(ZOLM_CS_ANKETA_INFO, Body().u32(0).u32(3)), 0);
    EXPECT_EQ(pkt.u.anketa.status, 0u);
    EXPECT_EQ(pkt.u.anketa.fields, nullptr);
}

TEST_F(DecodeTest, BadAnketaAnswersFail) {
    Body rowCut = anketa(5, {"Username", "Nickname"});
    // The nickname claims ten bytes and has two.
    rowCut.str("ivan").u32(10).raw("ab");
    Body hugeRowCount = anketa(0xFFFFFFFF, {"Username", "Nickname"});
    // The row has its first column but not its second. Data may end between rows, but ending
    // inside one is an error.
    hugeRowCount.str("ivan");
    struct Case {
        const char* name;
        Body body;
    };
    const Case cases[] = {
        {"10^9 columns claimed", Body().u32(1).u32(1000000000).u32(10).u32(0).str("Username")},
        {"column names cut short", Body().u32(1).u32(2).u32(10).u32(0).str("Username")},
        {"row cut short", rowCut},
        {"half a row with a huge max_rows", hugeRowCount},
        {"header cut short", Body().u32(1).u32(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(decode(ZOLM_CS_ANKETA_INFO, c.body), 0);
    }
}

}  // namespace
