// The writer's RTF: the header other clients expect, text encoding, attribute
// control words, links as fields, pictures left out.
#include "KivRtfWriter.h"
#include "RichTextRuns.h"

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>

#include <gtest/gtest.h>

namespace {

// Builds small documents, runs the writer on them and searches the output for exact RTF fragments,
// so the order of control words within a group is part of what is checked. Most tests pass runs
// through written; those for the header, pictures and fragments prepare the document themselves,
// because they need a default font, an image or a selection.
std::string written(const std::vector<TextRun>& runs) {
    QTextDocument document;
    buildDocument(document, runs);
    return KivRtfWriter::write(document).toStdString();
}

std::string writtenText(const QString& text) {
    return written({{text, {}}});
}

TEST(RtfWriter, HeaderNamesCodePageFontsAndColours) {
    QTextDocument document;
    // The default font takes entry f0 and the run's own font f1. The run sets no size, so it gets
    // the 10 points given here, written as fs20 in half-points.
    document.setDefaultFont(QFont("Kiv Default Face", 10));
    QTextCharFormat other;
    // A semicolon ends an entry in the RTF font table, so the writer has to drop it from the name;
    // the Cyrillic letters become code page bytes, Ш being d8.
    other.setFontFamilies({"Шрифт;X"});
    other.setForeground(QColor(1, 2, 3));
    QTextCursor(&document).insertText("a", other);
    const std::string rtf = KivRtfWriter::write(document).toStdString();
    EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1251\\deff0")) << rtf;
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fnil\\fcharset204 Kiv Default Face;}"
                       "{\\f1\\fnil\\fcharset204 \\'d8\\'f0\\'e8\\'f4\\'f2X;}}"),
              std::string::npos)
        << rtf;
    // The bare semicolon at the start is entry 0, the automatic colour. Real colours therefore
    // count from 1, and the run refers to this one as cf1.
    EXPECT_NE(rtf.find("{\\colortbl ;\\red1\\green2\\blue3;}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\f1\\fs20\\cf1 a}"), std::string::npos) << rtf;
    EXPECT_TRUE(rtf.ends_with("}\n")) << rtf;
}

TEST(RtfWriter, EncodesTextInCp1251OrUnicode) {
    // A character in code page 1251 becomes a hex byte; others become a signed 16-bit number with
    // a question mark for readers without Unicode. The emoji is the surrogate pair D83D DE00, and
    // 0xD83D is 55357, which less 65536 gives -10179. Control characters without an RTF form are
    // dropped.
    const struct {
        const char* text;
        const char* rtf;
    } cases[] = {
        {"Привет", "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2"},
        {"ЁёЇ№€", "\\'a8\\'b8\\'af\\'b9\\'88"},
        {"a{b}\\c", "a\\{b\\}\\\\c"},
        {"café", "caf\\u233?"},
        {"日本", "\\u26085?\\u26412?"},
        {"😀", "\\u-10179?\\u-8704?"},
        {"a\tb\u2028c", "a\\tab b\\line c"},
        {"x\x01y\x7fz", "xyz"},
    };
    for (const auto& c : cases) {
        const std::string rtf = writtenText(QString::fromUtf8(c.text));
        // The space ends the last control word and the brace closes the group, so the match covers
        // the whole text of the run and leaves no room for stray output.
        EXPECT_NE(rtf.find(std::string(" ") + c.rtf + "}"), std::string::npos) << c.text << "\n"
                                                                               << rtf;
    }
}

TEST(RtfWriter, WritesAttributesAsControlWords) {
    QTextCharFormat all;
    all.setFontWeight(QFont::Bold);
    all.setFontItalic(true);
    all.setFontUnderline(true);
    all.setFontStrikeOut(true);
    all.setFontPointSize(10.5);
    all.setForeground(QColor(255, 0, 0));
    all.setBackground(QColor(0, 0, 255));
    const std::string rtf = written({{"x", all}});
    // The background is written twice, as highlight and as cb, both with colour index 2.
    EXPECT_NE(rtf.find("{\\f0\\fs21\\b\\i\\ul\\strike\\cf1\\highlight2\\cb2 x}"), std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("\\red255\\green0\\blue0;\\red0\\green0\\blue255;"), std::string::npos);
}

TEST(RtfWriter, ParagraphsBecomePar) {
    const std::string rtf = writtenText("one\ntwo\n");
    EXPECT_NE(rtf.find(" one}\\par\n{\\f0\\fs"), std::string::npos) << rtf;
    // The text ends in a newline, so the closing brace comes right after the second par: the empty
    // last paragraph adds neither a group nor a par.
    EXPECT_NE(rtf.find(" two}\\par\n}"), std::string::npos) << rtf;
}

TEST(RtfWriter, LinkRunsFormOneHyperlinkField) {
    // The target equals that of the plain link before it. Only the weight differs, which must
    // start a new group but not a new field.
    QTextCharFormat boldLink = linkFormat("http://example.com/?q=x");
    boldLink.setFontWeight(QFont::Bold);
    const std::string rtf = written({{"see ", {}},
                                     {"the ", linkFormat("http://example.com/?q=x")},
                                     {"site", boldLink},
                                     {" now", {}}});
    const std::string field =
        "{\\field{\\*\\fldinst{HYPERLINK \"http://example.com/?q=x\"}}"
        "{\\fldrslt{\\f0\\fs";
    const size_t start = rtf.find(field);
    ASSERT_NE(start, std::string::npos) << rtf;
    // The search resumes behind the matched prefix, otherwise it would find the same field again.
    EXPECT_EQ(rtf.find("\\field", start + field.size()), std::string::npos) << "one field only\n"
                                                                            << rtf;
    EXPECT_NE(rtf.find(" the }{\\f0\\fs", start), std::string::npos) << rtf;
    // The three braces close the run, the field result and the field, so the text after them is
    // outside the link.
    EXPECT_NE(rtf.find("\\b site}}}{\\f0\\fs"), std::string::npos) << rtf;
}

TEST(RtfWriter, UnsafeLinksAreWrittenAsPlainText) {
    // A script, a local file and a target without a scheme: each loses its link but keeps its
    // text.
    for (const char* href : {"javascript:alert(1)", "file:///etc/passwd", "0_12_4"}) {
        const std::string rtf = written({{"text", linkFormat(href)}});
        EXPECT_EQ(rtf.find("field"), std::string::npos) << href << "\n" << rtf;
        EXPECT_NE(rtf.find(" text}"), std::string::npos) << rtf;
    }
}

TEST(RtfWriter, PicturesAreLeftOut) {
    QTextDocument document;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    document.addResource(QTextDocument::ImageResource, QUrl("smile.gif"), image);
    QTextCursor cursor(&document);
    cursor.insertText("a");
    QTextImageFormat picture;
    picture.setName("smile.gif");
    cursor.insertImage(picture);
    cursor.insertText("b");
    const std::string rtf = KivRtfWriter::write(document).toStdString();
    EXPECT_EQ(rtf.find("pict"), std::string::npos) << rtf;
    // Qt keeps a picture in the text as the character U+FFFC. Written as text it would be 65532
    // less 65536, that is -4.
    EXPECT_EQ(rtf.find("\\u-4"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find(" a}{"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find(" b}"), std::string::npos) << rtf;
}

TEST(RtfWriter, WritesAFragment) {
    QTextDocument document;
    buildDocument(document, {{"skip keep", {}}});
    QTextCursor cursor(&document);
    // Positions 5 to 9 enclose the word keep; KeepAnchor leaves the start at 5 while the cursor
    // moves on.
    cursor.setPosition(5);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    const std::string rtf = KivRtfWriter::write(cursor.selection()).toStdString();
    EXPECT_NE(rtf.find(" keep}"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("skip"), std::string::npos) << rtf;
}

TEST(RtfWriter, EmptyDocumentIsStillRtf) {
    const std::string rtf = writtenText("");
    EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1251")) << rtf;
    // With no text there is no run group, and the closing brace follows the paragraph reset
    // directly.
    EXPECT_TRUE(rtf.ends_with("\\pard }\n")) << rtf;
}

}  // namespace
