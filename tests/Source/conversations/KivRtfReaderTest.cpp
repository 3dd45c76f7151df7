// The reader against hand-written RTF in the styles real peers send: the
// Windows client (RichEdit), the Mac client (Cocoa) and hostile input.
#include "KivRtfReader.h"
#include "RichTextRuns.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

// Expected attributes of the character at one position; unset fields are not checked.
// An invalid colour or an empty href expects the attribute to be absent.
struct Expect {
    int position = 0;
    std::optional<QString> family{};
    std::optional<double> pointSize{};
    std::optional<bool> bold{};
    std::optional<bool> italic{};
    std::optional<bool> underline{};
    std::optional<bool> strike{};
    std::optional<QColor> foreground{};
    std::optional<QColor> background{};
    std::optional<QString> href{};
};

// One RTF text with the plain text it must give and, where attributes matter, the positions to
// probe. An empty list checks the text alone. The RTF is a C string, so a sample cannot contain a
// zero byte.
struct Sample {
    const char* name;
    const char* rtf;
    const char* text;
    std::vector<Expect> expects;
};

// A default-constructed QColor is invalid, which is how a run without a colour compares.
const QColor kNone;

std::vector<Sample> samples() {
    return {
        {"windows_cyrillic_in_cp1251",
         "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204 "
         "Tahoma;}}\r\n{\\colortbl ;\\red0\\green0\\blue255;}\r\n\\viewkind4\\uc1\\pard\\cf1\\f0"
         "\\fs20\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2!\\par\r\n}\r\n",
         "Привет!\n",
         {{.position = 0, .family = "Tahoma", .pointSize = 10, .foreground = QColor(0, 0, 255)},
          {.position = 6, .family = "Tahoma", .bold = false}}},
        {"unicode_with_default_fallback_count",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\\uc1\\pard"
         "\\f0\\fs24 caf\\u233?\\u8364? \\u-10179?\\u-8704?}",
         "café€ 😀",
         {{.position = 3, .family = "Arial", .pointSize = 12}}},
        {"unicode_with_two_fallback_bytes",
         "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0\\uc2\\u1071\\'df"
         "\\'df\\u1103\\'ff\\'ff!}",
         "Яя!",
         {}},
        {"unicode_fallback_count_belongs_to_its_group",
         "{\\rtf1\\ansi{\\uc0\\u1071 a}\\u1103?b}",
         "Яaяb",
         {}},
        {"mac_cocoa_style",
         "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639\n\\cocoatextscaling0\\cocoaplatform0"
         "{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;\\f1\\fnil\\fcharset0 Menlo-Regular;}\n"
         "{\\colortbl;\\red255\\green255\\blue255;\\red251\\green0\\blue7;}\n"
         "{\\*\\expandedcolortbl;;\\cssrgb\\c100000\\c0\\c0;}\n"
         "\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400\\viewkind0\n"
         "\\pard\\tx566\\tx1133\\tx1700\\pardirnatural\\partightenfactor0\n\n"
         "\\f0\\fs24 \\cf2 \\expnd0\\expndtw0\\kerning0 \\uc0\\u1055 \\u1088 \\u1080 \\u1074 "
         "\\'e9\\\nnext \\f1\\cb1 line}",
         "Привé\nnext line",
         {{.position = 0,
           .family = "Helvetica",
           .pointSize = 12,
           .foreground = QColor(251, 0, 7),
           .background = kNone},
          {.position = 11, .family = "Menlo-Regular", .background = QColor(255, 255, 255)}}},
        {"nested_groups_restore_attributes",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 a{\\b b{\\i c}d}e}",
         "abcde",
         {{.position = 0, .bold = false, .italic = false},
          {.position = 1, .bold = true, .italic = false},
          {.position = 2, .bold = true, .italic = true},
          {.position = 3, .bold = true, .italic = false},
          {.position = 4, .bold = false, .italic = false}}},
        {"colour_table_with_empty_first_entry",
         "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
         "\\cf1 r\\cf0 a\\cf2 g\\cf7 x}",
         "ragx",
         {{.position = 0, .foreground = QColor(255, 0, 0)},
          {.position = 1, .foreground = kNone},
          {.position = 2, .foreground = QColor(0, 128, 0)},
          {.position = 3, .foreground = kNone}}},
        {"font_missing_on_this_machine",
         "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fprq2\\fcharset204{\\*\\panose "
         "02020603050405020304}Kiv Missing Font{\\*\\falt Times};}}\\f0\\fs28 \\'e4\\'e0}",
         "да",
         {{.position = 0, .family = "Kiv Missing Font", .pointSize = 14}}},
        {"font_name_in_cyrillic_and_default_font",
         "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 \\'d8\\'f0\\'e8\\'f4"
         "\\'f2;}}x\\plain y}",
         "xy",
         {{.position = 0, .family = "Шрифт"}, {.position = 1, .family = "Шрифт"}}},
        {"hyperlink_field",
         "{\\rtf1\\ansi{\\colortbl ;\\red0\\green0\\blue255;}see {\\field{\\*\\fldinst{HYPERLINK "
         "\"http://example.com/a?b=1\"}}{\\fldrslt{\\ul\\cf1 the site}}} now}",
         "see the site now",
         {{.position = 0, .href = ""},
          {.position = 4,
           .underline = true,
           .foreground = QColor(0, 0, 255),
           .href = "http://example.com/a?b=1"},
          {.position = 11, .href = "http://example.com/a?b=1"},
          {.position = 12, .underline = false, .href = ""}}},
        {"bold_italic_underlined_run",
         "{\\rtf1\\ansi\\b\\i\\ul all\\b0\\i0\\ulnone  none \\ul1 u\\ul0 n}",
         "all none un",
         {{.position = 0, .bold = true, .italic = true, .underline = true},
          {.position = 4, .bold = false, .italic = false, .underline = false},
          {.position = 9, .underline = true},
          {.position = 10, .underline = false}}},
        {"background_colour_by_highlight_and_cb",
         "{\\rtf1\\ansi{\\colortbl;\\red255\\green255\\blue0;\\red0\\green255\\blue255;}"
         "\\highlight1 h\\highlight0 n\\cb2 c}",
         "hnc",
         {{.position = 0, .background = QColor(255, 255, 0)},
          {.position = 1, .background = kNone},
          {.position = 2, .background = QColor(0, 255, 255)}}},
        {"strike_through",
         "{\\rtf1\\ansi\\strike s\\strike0 n\\striked1 d}",
         "snd",
         {{.position = 0, .strike = true},
          {.position = 1, .strike = false},
          {.position = 2, .strike = true}}},
        {"skipped_destinations_leave_no_text",
         "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}}{\\info{\\title secret}{\\author me}}"
         "{\\*\\generator Riched20 10.0;}{\\*\\unknownthing junk}a{\\pict\\pngblip\\bin4 {{{{"
         "}b{\\header page}c}",
         "abc",
         {}},
        {"object_shows_only_its_result",
         "{\\rtf1\\ansi x{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}objtext"
         "{\\result{\\pict abc}shown}}y}",
         "xshowny",
         {}},
        {"other_fields_show_their_result",
         "{\\rtf1\\ansi p{\\field{\\*\\fldinst{PAGE}}{\\fldrslt 3}}q}",
         "p3q",
         {{.position = 1, .href = ""}}},
        {"special_characters",
         "{\\rtf1\\ansi a\\tab b\\line c\\~d\\emdash e\\endash f\\{\\}\\\\\\lquote\\rquote"
         "\\ldblquote\\rdblquote\\bullet\\-g\\_h}",
         "a\tb\u2028c\u00A0d—e–f{}\\‘’“”•g\u2011h",
         {}},
        {"hex_bytes_follow_the_code_page", "{\\rtf1\\ansi\\ansicpg1252 \\'e9\\'80}", "é€", {}},
        {"paragraphs", "{\\rtf1\\ansi one\\par two\\par\\par three}", "one\ntwo\n\nthree", {}},
        {"font_size_is_half_points_and_plain_resets",
         "{\\rtf1\\ansi\\fs17 a\\b\\plain b}",
         "ab",
         {{.position = 0, .pointSize = 8.5}, {.position = 1, .pointSize = 12, .bold = false}}},
    };
}

// Compares only when the sample names a value. Both parameters deduce T, so a field of Expect must
// wrap exactly the type that RichRun has for it. The whole run is printed on failure, which shows
// its other attributes too.
template <typename T>
void expectAttribute(const char* name, const std::optional<T>& expected, const T& actual,
                     const RichRun& at) {
    if (expected) {
        EXPECT_TRUE(*expected == actual) << name << " differs in " << at;
    }
}

class RtfReaderSample : public ::testing::TestWithParam<Sample> {};

// Stops at once if reading fails, since probing attributes in a document without the expected text
// would only add noise. After that, each listed position is looked up once and all its attributes
// are compared.
TEST_P(RtfReaderSample, GivesTextAndAttributes) {
    const Sample& sample = GetParam();
    QTextDocument document;
    ASSERT_EQ(KivRtfReader().read(sample.rtf, &document), KivRtfReadStatus::Ok);
    EXPECT_EQ(documentText(document).toStdString(), sample.text);
    for (const Expect& e : sample.expects) {
        // One sample may probe several positions; the trace tells which of them a failure belongs
        // to.
        SCOPED_TRACE(testing::Message() << "position " << e.position);
        const RichRun at = attributesAt(document, e.position);
        expectAttribute("family", e.family, at.family, at);
        expectAttribute("point size", e.pointSize, at.pointSize, at);
        expectAttribute("bold", e.bold, at.bold, at);
        expectAttribute("italic", e.italic, at.italic, at);
        expectAttribute("underline", e.underline, at.underline, at);
        expectAttribute("strike", e.strike, at.strike, at);
        expectAttribute("foreground", e.foreground, at.foreground, at);
        expectAttribute("background", e.background, at.background, at);
        expectAttribute("href", e.href, at.href, at);
    }
}

// The sample's name becomes part of the test's name, so it must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Peers, RtfReaderSample, ::testing::ValuesIn(samples()),
                         [](const auto& info) { return std::string(info.param.name); });

// Puts the instruction into a field whose visible result is the single letter x and returns the
// link found on that letter, empty if the reader made none. The instruction is inserted as RTF, so
// a backslash meant for the field has to arrive doubled.
QString linkTargetOf(const QString& instruction) {
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\field{\\*\\fldinst{" + instruction.toUtf8() + "}}{\\fldrslt x}}}";
    QTextDocument document;
    KivRtfReader().read(rtf, &document);
    return attributesAt(document, 0).href;
}

// The field word matches in either case but must be whole, so HYPERLINKX makes no link. Quotes
// round the target are optional, and scheme and host come back in lower case. Script and file
// targets, network paths, a bare anchor, a missing host and a host with a space give no link.
TEST(RtfReaderLinks, OnlyWebFileTransferAndMailTargetsBecomeLinks) {
    // Escaping happens twice here. Four backslashes in the source are two in the RTF and one in
    // the field instruction, so "\\\\o" reaches the link parser as the switch \o, and the eight
    // before "server" arrive as the two that begin a network path.
    const struct {
        const char* instruction;
        const char* href;
    } cases[] = {
        {"HYPERLINK \"https://example.com/x\"", "https://example.com/x"},
        {" HYPERLINK  \"http://example.com/\" \\\\o \"tip\"", "http://example.com/"},
        {"HYPERLINK ftp://files.example.com/a.zip", "ftp://files.example.com/a.zip"},
        {"hyperlink \"mailto:ivan@example.com\"", "mailto:ivan@example.com"},
        {"HYPERLINK \"HTTP://Example.com/\"", "http://example.com/"},
        {"HYPERLINK \"javascript:alert(1)\"", ""},
        {"HYPERLINK \"file:///etc/passwd\"", ""},
        {"HYPERLINK \"\\\\\\\\server\\\\share\"", ""},
        {"HYPERLINK \\\\l \"anchor\"", ""},
        {"HYPERLINK \"http://\"", ""},
        {"HYPERLINK \"http://exa mple.com/\"", ""},
        {"HYPERLINKX \"http://example.com/\"", ""},
        {"INCLUDEPICTURE \"http://example.com/a.png\"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(linkTargetOf(c.instruction).toStdString(), c.href) << c.instruction;
    }
}

// The input is a QByteArray because one case contains a zero byte, which a C string would end at.
// The expected text is what must survive, also when the status is an error.
struct Hostile {
    const char* name;
    QByteArray rtf;
    const char* text;
    KivRtfReadStatus status;
};

// Builds inputs of 100000 pieces, far more than a reader that recurses for each group could be
// expected to stand.
QByteArray repeated(const char* piece, int count) {
    return QByteArray(piece).repeated(count);
}

// Damaged input still yields the text around the damage. Too deep a group loses its content, but
// reading goes on: in "deep_nesting" the x is dropped and the " b" after the closing braces is
// kept.
TEST(RtfReaderHostileInput, EndsInABoundedDocument) {
    const Hostile cases[] = {
        {"deep_nesting", "{\\rtf1 a" + repeated("{", 100000) + "x" + repeated("}", 100000) + " b}",
         "a b", KivRtfReadStatus::TooDeep},
        {"deep_nesting_never_closed", "{\\rtf1 a" + repeated("{\\b", 100000), "a",
         KivRtfReadStatus::TooDeep},
        {"truncated_font_table", "{\\rtf1{\\fonttbl{\\f0 Ari", "", KivRtfReadStatus::Ok},
        {"lone_backslash", "{\\rtf1 a\\", "a", KivRtfReadStatus::Ok},
        {"binary_length_past_the_end", "{\\rtf1 a\\bin999999999999 xyz}", "a",
         KivRtfReadStatus::Ok},
        {"binary_data_is_not_text", "{\\rtf1 a\\bin3 }{xb}", "ab", KivRtfReadStatus::Ok},
        {"huge_fallback_count", "{\\rtf1\\uc999999999\\u65 abc{}def}", "Adef",
         KivRtfReadStatus::Ok},
        {"huge_and_negative_parameters",
         "{\\rtf1\\fs-5 a\\fs99999999999 b\\cf-3 c\\f-2147483648 d\\u-99999999 ?e}", "abcde",
         KivRtfReadStatus::Ok},
        {"extra_closing_braces", "{\\rtf1 in}}}} out", "in", KivRtfReadStatus::Ok},
        {"broken_hex_bytes", "{\\rtf1 a\\'zz\\'4", "azz4", KivRtfReadStatus::Ok},
        {"lone_surrogates", "{\\rtf1 \\u-10179?x\\u-8704?y\\u-10179?}", "xy", KivRtfReadStatus::Ok},
        {"structure_characters", "{\\rtf1 \\u0?\\u8233?\\u-4?\\u-560?\\u-559?\\u7?x}", "x",
         KivRtfReadStatus::Ok},
        {"control_bytes_in_text",
         QByteArray("{\\rtf1 a\x01\x00\x1f"
                    "b}",
                    13),
         "ab", KivRtfReadStatus::Ok},
        {"long_control_word", "{\\rtf1 " + repeated("\\b", 1) + repeated("q", 100000) + " x}", "x",
         KivRtfReadStatus::Ok},
        {"endless_font_and_colour_tables",
         "{\\rtf1{\\fonttbl" + repeated("{\\f1 A;}", 50000) + "}{\\colortbl" +
             repeated("\\red1;", 50000) + "}z}",
         "z", KivRtfReadStatus::Ok},
        {"field_instruction_without_end",
         "{\\rtf1{\\field{\\*\\fldinst{HYPERLINK \"http://a.example/" + repeated("a", 100000) +
             "\"}}{\\fldrslt q}}}",
         "q", KivRtfReadStatus::Ok},
    };
    // Status and text are both checked without stopping, because TooDeep also leaves a document
    // whose content matters.
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        EXPECT_EQ(KivRtfReader().read(c.rtf, &document), c.status);
        EXPECT_EQ(documentText(document).toStdString(), c.text);
    }
}

// A paragraph break counts as one character. Ten digits, the break and "a" make 12, so "b" is the
// first to exceed the limit and the text ends before it. Eight digits, the break and "abc" are
// exactly 12 and still Ok.
TEST(RtfReaderLimits, TextStopsAtTheLengthLimit) {
    QTextDocument document;
    const KivRtfReader reader(KivRtfLimits{.maxTextLength = 12});
    EXPECT_EQ(reader.read("{\\rtf1 0123456789\\par abcdef}", &document), KivRtfReadStatus::TooLong);
    EXPECT_EQ(documentText(document).toStdString(), "0123456789\na");
    // The same reader and document serve again: a stop at the limit must leave nothing behind that
    // affects the next read.
    EXPECT_EQ(reader.read("{\\rtf1 01234567\\par abc}", &document), KivRtfReadStatus::Ok);
}

// The outermost group counts as level one, so "c" sits at level three and is read. The "d" at
// level four is dropped, while "e" and "f", back at allowed levels, are kept; the status still
// reports TooDeep.
TEST(RtfReaderLimits, GroupsUpToTheDepthLimitAreRead) {
    QTextDocument document;
    const KivRtfReader reader(KivRtfLimits{.maxGroupDepth = 3});
    EXPECT_EQ(reader.read("{\\rtf1 a{b{c}}}", &document), KivRtfReadStatus::Ok);
    EXPECT_EQ(documentText(document).toStdString(), "abc");
    EXPECT_EQ(reader.read("{\\rtf1 a{b{c{d}}e}f}", &document), KivRtfReadStatus::TooDeep);
    EXPECT_EQ(documentText(document).toStdString(), "abcef");
}

// The data must begin with an opening brace directly followed by \rtf as a whole word, so "{\rtfx"
// and a space after the brace are refused. Unlike the limit errors, which leave a partial text,
// this refusal must happen before the document is touched.
TEST(RtfReaderErrors, NonRtfLeavesTheDocumentAlone) {
    for (const char* input : {"", "plain text", "{\\rtfx", "{ \\rtf1 x}", "\\rtf1 x}"}) {
        QTextDocument document;
        document.setPlainText("kept");
        EXPECT_EQ(KivRtfReader().read(input, &document), KivRtfReadStatus::NotRtf) << input;
        EXPECT_EQ(documentText(document).toStdString(), "kept");
    }
    EXPECT_EQ(KivRtfReader::statusText(KivRtfReadStatus::NotRtf).toStdString(), "not RTF data");
}

// White space before the opening brace is accepted. Afterwards undo works for later edits, but
// there is no step back that would bring the replaced "old" text into view again.
TEST(RtfReaderErrors, ReadingReplacesTheDocumentWithoutUndoHistory) {
    QTextDocument document;
    document.setPlainText("old");
    ASSERT_EQ(KivRtfReader().read("  {\\rtf1 new}", &document), KivRtfReadStatus::Ok);
    EXPECT_EQ(documentText(document).toStdString(), "new");
    EXPECT_TRUE(document.isUndoRedoEnabled());
    EXPECT_FALSE(document.isUndoAvailable());
}

// Random mixtures of RTF syntax: every one ends in a document within the limits.
TEST(RtfReaderHostileInput, RandomSyntaxNeverBreaksTheReader) {
    const char* pieces[] = {
        "{",         "}",       "\\b",        "\\u-1?",
        "\\'e9",     "\\uc3",   "\\par",      "text ",
        "\\*",       "\\field", "\\fldinst ", "\\fldrslt ",
        "\\fonttbl", "\\f1",    ";",          "\\colortbl",
        "\\red9",    "\\cf1",   "\\bin2 ",    "\\object",
        "\\result",  "\\",      "\\pict",     "HYPERLINK \"http://x.example/\" ",
        "\\u55357 "};
    // A fixed seed makes a failing round come up again on the next run with the same standard
    // library.
    std::mt19937 random(20240601);
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    // Limits this small can be reached by 400 pieces, so the mixtures also exercise the paths that
    // cut input off.
    const KivRtfReader reader(KivRtfLimits{.maxGroupDepth = 8, .maxTextLength = 500});
    for (int round = 0; round < 300; ++round) {
        QByteArray rtf = "{\\rtf1 ";
        for (int i = 0; i < 400; ++i) rtf += pieces[pick(random)];
        QTextDocument document;
        // The status is ignored, since a random mixture may end within the limits or beyond them;
        // what counts is that the call returns.
        reader.read(rtf, &document);
        // characterCount() includes the final paragraph separator that even an empty document has,
        // so 500 characters of text count as 501.
        EXPECT_LE(document.characterCount(), 501);
    }
}

}  // namespace
