/*
 * Builds offline messages as MIME-like text, runs them through parse_offline and compares the
 * sender, date, flags, version and the text of both parts with expected values. The string pieces
 * below are joined into whole messages, and each table row goes through expect_parsed, which
 * parses its own writable copy and frees the result. Part content is expected exactly as it stands
 * in the message, still in base64. The last test calls __next_line directly and shows that it cuts
 * lines by writing into the buffer, so the parser's input must be writable.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mime.h"

namespace {

// The empty line at the end closes the header block; without it the lines of the parts would still
// belong to the header. The flags are hexadecimal digits, so 00000004 is expected as 4.
const char* const kHeader =
    "From: alice@example.org\n"
    "Date: Mon, 21 Dec 2009 12:00:00 +0300\n"
    "MIME-Version: 1.0\n"
    "X-ZOLM-Version: 1.7\n"
    "X-ZOLM-Flags: 00000004\n"
    "Content-Type: multipart/alternative; boundary=SEP123\n"
    "\n";

// Has no rich-text content type, so its last line is expected in body.txt.
const char* const kTextPart =
    "--SEP123\n"
    "Content-Type: text/plain; charset=utf-16le\n"
    "Content-Transfer-Encoding: base64\n"
    "aABpAA==\n";

// The application/x-zolm-rtf type is what sends the content line of this part to body.rtf instead
// of body.txt.
const char* const kRtfPart =
    "--SEP123\n"
    "Content-Type: application/x-zolm-rtf\n"
    "Content-Transfer-Encoding: base64\n"
    "eNpjYGBgAAAABAAB\n";

const char* const kClose = "--SEP123--\n";

// Puts a CR before each LF, so "a\n" becomes "a\r\n". The input must use bare LF, since an
// existing CR LF would come out as CR CR LF.
std::string with_crlf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// What a parse must yield. A null string means the parsed field must be a null pointer, which
// differs from "", a field that is present but empty.
struct Expected {
    const char* from;
    const char* date;
    int flags;
    int major;
    int minor;
    const char* txt;
    const char* rtf;
};

// Parses a copy in a buffer of exactly the text's size, so any read past the
// last line shows up under the address sanitizer.
void expect_parsed(const std::string& text, const Expected& e, const std::string& what) {
    std::vector<char> buf(text.begin(), text.end());
    // This terminator is the one byte after the text and marks its end for the parser.
    buf.push_back('\0');
    TDovOfflineMessage* m = parse_offline(buf.data());
    // A fatal failure here leaves only this function, so the caller's loop goes on with the next
    // case.
    ASSERT_NE(m, nullptr) << what;
    // The assertion inside the lambda returns from the lambda alone. After a missing string the
    // remaining fields are still compared and free_offline is still reached.
    auto same = [&](const char* got, const char* want, const char* field) {
        if (want == nullptr) {
            EXPECT_EQ(got, nullptr) << what << ": " << field;
        } else {
            ASSERT_NE(got, nullptr) << what << ": " << field;
            EXPECT_STREQ(got, want) << what << ": " << field;
        }
    };
    same(m->header.from, e.from, "from");
    same(m->header.date, e.date, "date");
    EXPECT_EQ(m->header.flags, e.flags) << what;
    EXPECT_EQ(m->header.version.major, e.major) << what;
    EXPECT_EQ(m->header.version.minor, e.minor) << what;
    same(m->body.txt, e.txt, "txt");
    same(m->body.rtf, e.rtf, "rtf");
    // Freed last, because the comparisons above read strings through m.
    free_offline(m);
}

// The result for kHeader with both parts. Tests that need a variation copy it and change one
// field.
const Expected kFull{"alice@example.org", "Mon, 21 Dec 2009 12:00:00 +0300", 4, 1, 7, "aABpAA==",
                     "eNpjYGBgAAAABAAB"};

TEST(OfflineMessage, WellFormedMessages) {
    const std::string full = std::string(kHeader) + kTextPart + kRtfPart + kClose;
    const std::string textOnly = std::string(kHeader) + kTextPart + kClose;
    Expected noRtf = kFull;
    noRtf.rtf = nullptr;
    // With the rich-text part first, a mark that outlived its part would send the following plain
    // text to body.rtf as well.
    const std::string rtfFirst = std::string(kHeader) + kRtfPart + kTextPart + kClose;
    // Line endings, the order of the parts, a missing closing delimiter and a missing final line
    // feed must not change the result. Only leaving out the rich-text part does, and then only rtf
    // becomes null.
    struct Case {
        const char* what;
        std::string text;
        Expected expected;
    } cases[] = {
        {"two parts, LF", full, kFull},
        {"two parts, CRLF", with_crlf(full), kFull},
        {"one part, LF", textOnly, noRtf},
        {"one part, CRLF", with_crlf(textOnly), noRtf},
        {"rich-text mark belongs to its part", rtfFirst, kFull},
        {"never closed", std::string(kHeader) + kTextPart + kRtfPart, kFull},
        {"last line without line feed", full.substr(0, full.size() - 1), kFull},
    };
    for (const auto& c : cases) expect_parsed(c.text, c.expected, c.what);
}

TEST(OfflineMessage, HeaderVariants) {
    // Builds a message with a chosen version and optional further header lines. These lines land
    // before the empty line that ends the header, so a non-empty extra must end in a line feed of
    // its own. No Date line is written, hence the null dates below.
    auto header = [](const std::string& version, const std::string& extra) {
        return "From: bob@example.org\nX-ZOLM-Version: " + version +
               "\nContent-Type: multipart/alternative; boundary=SEP123\n" + extra + "\n" +
               kTextPart + kClose;
    };
    // A version without a dot gives 0.0, not 2.0. Field names are matched with their case, so the
    // lower-case flags line leaves flags at 0 rather than 0x80. When a name occurs twice the later
    // value wins, and "1F" is read as hexadecimal 31.
    struct Case {
        const char* what;
        std::string text;
        Expected expected;
    } cases[] = {
        {"version without dot",
         header("2", ""),
         {"bob@example.org", nullptr, 0, 0, 0, "aABpAA==", nullptr}},
        {"version 0.9",
         header("0.9", ""),
         {"bob@example.org", nullptr, 0, 0, 9, "aABpAA==", nullptr}},
        {"names in another case are ignored",
         header("1.2", "from: eve@example.org\nDATE: today\nx-zolm-flags: 00000080\n"),
         {"bob@example.org", nullptr, 0, 1, 2, "aABpAA==", nullptr}},
        {"later header replaces earlier",
         header("1.2", "From: carol@example.org\n"),
         {"carol@example.org", nullptr, 0, 1, 2, "aABpAA==", nullptr}},
        {"missing version header",
         std::string("From: bob@example.org\nX-ZOLM-Flags: 1F\n"
                     "Content-Type: multipart/alternative; boundary=SEP123\n\n") +
             kTextPart + kClose,
         {"bob@example.org", nullptr, 0x1F, 0, 0, "aABpAA==", nullptr}},
    };
    for (const auto& c : cases) expect_parsed(c.text, c.expected, c.what);
}

TEST(OfflineMessage, MessagesWithoutParts) {
    const std::string parts = std::string(kTextPart) + kClose;
    // Version 1.0 shows that the header was read in each case, so the null parts come from the
    // boundary or the layout and not from a parse that stopped early.
    const Expected none{nullptr, nullptr, 0, 1, 0, nullptr, nullptr};
    // An empty boundary must not turn bare "--" lines into delimiters. Text between the header and
    // the first delimiter means that no part is read at all, even though valid parts follow.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"content type without semicolon",
         "X-ZOLM-Version: 1.0\nContent-Type: multipart/alternative\n\n" + parts},
        {"empty boundary", "X-ZOLM-Version: 1.0\nContent-Type: multipart/x; boundary=\n\n" + parts},
        {"empty boundary, bare delimiters",
         "X-ZOLM-Version: 1.0\nContent-Type: multipart/x; boundary=\n\n--\nAAAA\n--\nBBBB\n"},
        {"boundary word only", "X-ZOLM-Version: 1.0\nContent-Type: x; boundary\n\n" + parts},
        {"other boundary",
         "X-ZOLM-Version: 1.0\nContent-Type: multipart/x; boundary=OTHER\n\n" + parts},
        {"no end of the header block",
         "X-ZOLM-Version: 1.0\nContent-Type: multipart/x; boundary=SEP123\n" + parts},
        {"text before the first delimiter",
         "X-ZOLM-Version: 1.0\nContent-Type: multipart/x; boundary=SEP123\n\npreamble\n" + parts},
    };
    for (const auto& c : cases) expect_parsed(c.text, none, c.what);
}

TEST(OfflineMessage, PartContentLines) {
    // Ends with the empty line, so the parts of each case start directly in the body.
    const std::string head = "X-ZOLM-Version: 1.0\nContent-Type: multipart/x; boundary=SEP123\n\n";
    // Within a part the last content line wins, and a type line counts only before the content.
    // Delimiters are compared without their last character: for SEP123 that leaves "--SEP12", so
    // "--SEP12X" and "--SEP12" both open a part and "--SEP12--" closes the list.
    struct Case {
        const char* what;
        std::string parts;
        const char* txt;
        const char* rtf;
    } cases[] = {
        {"content over two lines keeps the second",
         "--SEP123\nContent-Type: text/plain\nAAAA\nBBBB\n--SEP123--\n", "BBBB", nullptr},
        {"empty line before the content",
         "--SEP123\nContent-Type: text/plain\n\nAAAA\n--SEP123--\n", nullptr, nullptr},
        {"one-character lines are ignored", "--SEP123\nx\nAAAA\ny\n--SEP123--\n", "AAAA", nullptr},
        {"empty part", "--SEP123\n--SEP123\nAAAA\n--SEP123--\n", "AAAA", nullptr},
        {"mark after the content", "--SEP123\nAAAA\nContent-Type: application/x-zolm-rtf\n", "AAAA",
         nullptr},
        {"closing delimiter ends the parts", "--SEP123\nAAAA\n--SEP12--\nBBBB\n", "AAAA", nullptr},
        {"delimiter compared without its last character",
         "--SEP12X\nContent-Type: application/x-zolm-rtf\nRRRR\n--SEP12\nTTTT\n", "TTTT", "RRRR"},
    };
    for (const auto& c : cases) {
        expect_parsed(head + c.parts, {nullptr, nullptr, 0, 1, 0, c.txt, c.rtf}, c.what);
    }
}

// Header lines cut right after their names, last in the text: every fixed
// offset must stay inside the line.
TEST(OfflineMessage, ShortHeaderLinesStayInsideTheText) {
    // A bare "From:" gives an empty string, not null. In "From:x" the x stands where the space
    // after the colon belongs, so the value behind it is empty too.
    const Expected emptyFrom{"", nullptr, 0, 0, 0, nullptr, nullptr};
    const Expected nothing{nullptr, nullptr, 0, 0, 0, nullptr, nullptr};
    struct Case {
        std::string text;
        Expected expected;
    } cases[] = {
        {"From:", emptyFrom},
        {"From:x", emptyFrom},
        {"Date:", {nullptr, "", 0, 0, 0, nullptr, nullptr}},
        {"Content-Type: x;", nothing},
        {"Content-Type:;", nothing},
        {"Content-Type: x; boundary", nothing},
        {"X-ZOLM-Version:", nothing},
        {"X-ZOLM-Version: ", nothing},
        {"X-ZOLM-Flags:", nothing},
        {"X-ZOLM-Flags: ", nothing},
    };
    for (const auto& c : cases) {
        expect_parsed(c.text, c.expected, c.text);
        // The same line with an ending must give the same result, so the cut has to be noticed at
        // a line end as well as at the end of the text.
        expect_parsed(c.text + "\r\n", c.expected, c.text + " CRLF");
    }
}

TEST(OfflineMessage, NextLineTerminatesInPlace) {
    // An array rather than a pointer to a literal, because __next_line overwrites the line ending.
    // It mixes CR LF and LF to cover both.
    char text[] = "one\r\ntwo\nthree";
    char* second = __next_line(text);
    EXPECT_STREQ(text, "one");
    ASSERT_NE(second, nullptr);
    // Until this call, second still reads "two\nthree"; cutting the line is a side effect of
    // asking for the next one.
    char* third = __next_line(second);
    EXPECT_STREQ(second, "two");
    ASSERT_NE(third, nullptr);
    // Without a line feed there is no next line, so the result is null and the last line stays as
    // it was.
    EXPECT_EQ(__next_line(third), nullptr);
    EXPECT_STREQ(third, "three");
}

}  // namespace
