// Writer then reader: text and attributes come back as they were.
#include "KivRtfReader.h"
#include "KivRtfWriter.h"
#include "RichTextRuns.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Builds a document from each list of runs, writes it as RTF, reads that into a second document
// and compares the two. Text and runs are extracted from both documents by the same helpers, so
// the listed runs serve as input and are not the expected value themselves. Each named case
// becomes a test of its own.
QTextCharFormat format(void (*set)(QTextCharFormat&)) {
    QTextCharFormat f;
    set(f);
    return f;
}

struct RoundTrip {
    const char* name;
    std::vector<TextRun> runs;
};

std::vector<RoundTrip> roundTrips() {
    const QTextCharFormat bold = format([](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
    const QTextCharFormat styled = format([](QTextCharFormat& f) {
        f.setFontItalic(true);
        f.setFontUnderline(true);
        f.setFontStrikeOut(true);
        // RTF counts font sizes in half-points, so 10.5 is stored exactly as 21; a size such as
        // 10.3 could not come back equal.
        f.setFontPointSize(10.5);
        f.setFontFamilies({"Kiv Missing Font"});
    });
    const QTextCharFormat coloured = format([](QTextCharFormat& f) {
        f.setForeground(QColor(12, 34, 56));
        f.setBackground(QColor(255, 255, 0));
        f.setFontPointSize(36);
    });
    // In the links case this run follows a link with another target, so the two neighbours must
    // come back as two links and not as one field.
    QTextCharFormat boldLink = linkFormat("https://example.com/path?a=1&b=2");
    boldLink.setFontWeight(QFont::Bold);
    return {
        {"plain", {{"hello, world", {}}}},
        {"cyrillic_bold_then_plain", {{"Привет, ", bold}, {"мир! Ёё №5", {}}}},
        {"italic_underline_strike_size_family", {{"styled", styled}, {" plain", {}}}},
        {"colours", {{"on yellow", coloured}, {" default", {}}}},
        {"text_outside_cp1251", {{"café 日本 😀 €", {}}}},
        {"special_characters", {{"{braces} \\ back\ttab\u2028line", bold}}},
        {"paragraphs_and_trailing_newline", {{"one\n", {}}, {"two\n\nthree\n", bold}}},
        {"links",
         {{"go to ", {}},
          {"the ", linkFormat("http://example.com/")},
          {"site", boldLink},
          {" or ", {}},
          {"mail", linkFormat("mailto:ivan@example.com")}}},
        {"empty", {}},
    };
}

class RtfRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RtfRoundTrip, KeepsTextAndAttributes) {
    QTextDocument original;
    buildDocument(original, GetParam().runs);
    const QByteArray rtf = KivRtfWriter::write(original);
    QTextDocument readBack;
    // A failed read ends the test here, since comparing a partly filled document would only add
    // noise; the RTF is printed to show what was refused.
    ASSERT_EQ(KivRtfReader().read(rtf, &readBack), KivRtfReadStatus::Ok) << rtf.constData();
    EXPECT_EQ(documentText(readBack), documentText(original));
    EXPECT_EQ(documentRuns(readBack), documentRuns(original)) << rtf.constData();
}

INSTANTIATE_TEST_SUITE_P(Documents, RtfRoundTrip, ::testing::ValuesIn(roundTrips()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
