// Smiley tags, links, transliteration and SMS lengths.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "ConversationTestSupport.h"
#include "KivAttributedString.h"
#include "KivSmilesSetController.h"
#include "KivTextTransforms.h"

namespace {

// The alt text must be the catalogue's own text for id 200, because
// PictureToTagAndBackGivesThePicture expects replaceSmiles to write exactly this tag back from the
// picture.
const QString kAngelTag = QStringLiteral("<SMILE>id=200 alt=':Ангелочек:'</SMILE>");

// Built on the first call, inside the first test that needs it, and then shared by the later ones.
// It is const, so no test can change it for the next.
const KivSmilesSetController& catalogue() {
    static const KivSmilesSetController smiles;
    return smiles;
}

// `expected` is in the notation of kivtest::describe, where a picture stands as its file name in
// square brackets and other text stands as it is.
struct TagCase {
    const char* name;
    QString input;
    bool onlyAlt;
    QString expected;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of TagCase. A
// failure then shows the case name instead of the raw bytes of the struct.
void PrintTo(const TagCase& c, std::ostream* os) {
    *os << c.name;
}

class TagsToSmileys : public ::testing::TestWithParam<TagCase> {};

// The replacement works on the document in place, so the result is read back from the same
// document.
TEST_P(TagsToSmileys, GiveThePicturesOrTexts) {
    QTextDocument document;
    document.setPlainText(GetParam().input);
    KivTextTransforms::replaceTagWithSmiles(&document, GetParam().onlyAlt, catalogue());
    EXPECT_EQ(kivtest::describe(document), GetParam().expected);
}

// What kAngelTag turns into when pictures are wanted: id 200 is angel_a.gif.
const QString kAngel = QStringLiteral("[angel_a.gif]");

// The cases fix where a tag stops being one. Four spaces before the id are accepted and five are
// not; an empty id counts as unknown, while one of six characters leaves the whole tag as text. An
// unknown id falls back to its alt text, but the old form has no alt text to fall back on, so
// img099 is deleted. Text put in from an alt is final: "<###20###img010>" stays as written there,
// although the same text typed directly becomes smile_c.gif.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagsToSmileys,
    ::testing::Values(
        TagCase{"Alone", kAngelTag, false, kAngel},
        TagCase{"AtStart", kAngelTag + "x", false, kAngel + "x"},
        TagCase{"InTheMiddle", "a " + kAngelTag + " b", false, "a " + kAngel + " b"},
        TagCase{"AtEnd", "x" + kAngelTag, false, "x" + kAngel},
        TagCase{"TwoTogether", kAngelTag + kAngelTag, false, kAngel + kAngel},
        TagCase{"OnSecondLine", "line\n" + kAngelTag, false, "line\n" + kAngel},
        TagCase{"OnlyAlt", "a" + kAngelTag + "b", true, QStringLiteral("a:Ангелочек:b")},
        TagCase{"WordsInAnyCase", "<SMILE>ID=200 ALT='x'</SMILE>", false, kAngel},
        TagCase{"GapsAllowed", "<SMILE>    id=200  alt='x' </SMILE>", false, kAngel},
        TagCase{"GapTooWide", "<SMILE>     id=200 alt='x'</SMILE>", false,
                "<SMILE>     id=200 alt='x'</SMILE>"},
        TagCase{"UnknownIdGivesAlt", "a<SMILE>id=999 alt='hi'</SMILE>b", false, "ahib"},
        TagCase{"UnknownIdEmptyAltDisappears", "a<SMILE>id=999 alt=''</SMILE>b", false, "ab"},
        TagCase{"EmptyIdIsUnknown", "<SMILE>id= alt='z'</SMILE>", false, "z"},
        TagCase{"LowerCaseMarkersStay", "<smile>id=200 alt='x'</smile>", false,
                "<smile>id=200 alt='x'</smile>"},
        TagCase{"SixCharacterIdStays", "<SMILE>id=123456 alt='x'</SMILE>", false,
                "<SMILE>id=123456 alt='x'</SMILE>"},
        TagCase{"CutShortStays", "<SMILE>id=200 alt=':x:'</SMIL", false,
                "<SMILE>id=200 alt=':x:'</SMIL"},
        TagCase{"BracketInAltStays", "<SMILE>id=999 alt='a<b'</SMILE>", false,
                "<SMILE>id=999 alt='a<b'</SMILE>"},
        TagCase{"AltLookingLikeATagIsNotScannedAgain",
                "<SMILE>id=999 alt='<###20###img010>'</SMILE>", false, "<###20###img010>"},
        TagCase{"OldForm", "a<###20###img010>b", false, "a[smile_c.gif]b"},
        TagCase{"OldFormOnlyAlt", "<###20###img010>", true, ":)"},
        TagCase{"OldFormUnknownIsDeleted", "a<###20###img099>b", false, "ab"},
        TagCase{"OldFormTooShortStays", "<###20###img1>", false, "<###20###img1>"},
        TagCase{"OldFormTooLongStays", "<###20###img123456>", false, "<###20###img123456>"},
        TagCase{"NoTagAtAll", "a < b > c", false, "a < b > c"}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameterised tests run under the suite name Cases/TagsToSmileys, so this plain test can use
// the bare name without a clash of fixtures.
TEST(TagsToSmileys, TagSplitByFormattingIsFoundAndKeepsTheFirstFormat) {
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText("a");
    // The first ten characters are "<SMILE>id=", so the formats change between "id=" and "200".
    // The tag then lies in two fragments, and a search through one fragment at a time would miss
    // it.
    cursor.insertText(kAngelTag.left(10), bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    cursor.insertText(kAngelTag.mid(10), italic);
    KivTextTransforms::replaceTagWithSmiles(&document, false, catalogue());
    ASSERT_EQ(kivtest::describe(document), "a" + kAngel);
    QTextCursor picture(&document);
    // charFormat() describes the character before the cursor. "a" is at 0 and the picture at 1, so
    // the cursor has to stand at 2.
    picture.setPosition(2);
    EXPECT_TRUE(picture.charFormat().isImageFormat());
    // Bold belongs to the part where the tag begins; the italic of the second part is not what the
    // picture takes over.
    EXPECT_EQ(picture.charFormat().fontWeight(), QFont::Bold);
    // An image format holds only a name, so the document must also have the picture itself as a
    // resource under that name in order to draw it.
    EXPECT_FALSE(document.resource(QTextDocument::ImageResource, QUrl("angel_a.gif")).isNull());
}

// Each picture must go back to the form it came from: angel_a.gif to the SMILE tag with its alt
// text, and smile_c.gif to the old form.
TEST(SmileysToTags, PictureToTagAndBackGivesThePicture) {
    QTextDocument document;
    document.setPlainText("x" + kAngelTag + "y<###20###img010>");
    KivTextTransforms::replaceTagWithSmiles(&document, false, catalogue());
    // `true` asks for tags instead of alt texts, and 0 means that no picture is kept.
    KivTextTransforms::replaceSmiles(&document, true, 0, catalogue());
    EXPECT_EQ(document.toPlainText(), "x" + kAngelTag + "y<###20###img010>");
    KivTextTransforms::replaceTagWithSmiles(&document, false, catalogue());
    EXPECT_EQ(kivtest::describe(document), "x" + kAngel + "y[smile_c.gif]");
}

// With 21 pictures and 20 to keep, 21 - 20 = 1 is replaced, and it has to be the first one in the
// document. `false` makes it an alt text instead of a tag.
TEST(SmileysToTags, KeepsTheLastPicturesAndGivesTheRestTheirAltTexts) {
    QTextDocument document;
    QString tags;
    for (int i = 0; i < 21; ++i) tags += kAngelTag;
    document.setPlainText(tags);
    KivTextTransforms::replaceTagWithSmiles(&document, false, catalogue());
    KivTextTransforms::replaceSmiles(&document, false, 20, catalogue());
    QString expected = QStringLiteral(":Ангелочек:");
    for (int i = 0; i < 20; ++i) expected += kAngel;
    EXPECT_EQ(kivtest::describe(document), expected);
    // The count covers pictures only, so the alt text that replaced the first one no longer adds
    // to it.
    EXPECT_EQ(KivTextTransforms::smileCount(document), 20);
}

// "stranger.gif" has no entry in the catalogue that could give a tag or an alt text, so the
// picture is removed even though tags were asked for. An image without a name is left alone and
// shows as "[]".
TEST(SmileysToTags, UnknownPictureBecomesNothingAndNamelessOneStays) {
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("a");
    QTextImageFormat unknown;
    unknown.setName("stranger.gif");
    cursor.insertImage(unknown);
    cursor.insertText("b");
    cursor.insertImage(QTextImageFormat());
    KivTextTransforms::replaceSmiles(&document, true, 0, catalogue());
    EXPECT_EQ(kivtest::describe(document), "ab[]");
}

struct Link {
    int start;
    int length;
    QString href;
    bool operator==(const Link&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Link& l) {
    return os << l.start << "+" << l.length << " " << l.href.toStdString();
}

// Reads the links back from the character formats, in document order. Qt splits a link into
// several fragments when other attributes change inside it, so touching pieces are joined again
// before they are compared.
std::vector<Link> linksOf(const QTextDocument& document) {
    std::vector<Link> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isAnchor()) continue;
            // Both conditions are needed. The same address written twice with a gap stays two
            // links, and two different addresses that touch are not joined. Pieces in two
            // paragraphs never touch, as the break between them takes a position.
            if (!links.empty() && links.back().href == f.charFormat().anchorHref() &&
                links.back().start + links.back().length == f.position())
                links.back().length += f.length();
            else
                links.push_back({f.position(), f.length(), f.charFormat().anchorHref()});
        }
    return links;
}

// An empty `links` means that no part of the text may become a link.
struct LinkCase {
    const char* name;
    QString text;
    std::vector<Link> links;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class Links : public ::testing::TestWithParam<LinkCase> {};

// The second check makes sure that finding links changes formats only and leaves every character
// in place.
TEST_P(Links, AreFoundWhereTheyStartAndEnd) {
    QTextDocument document;
    document.setPlainText(GetParam().text);
    KivTextTransforms::collectHyperlinksInMessage(&document);
    EXPECT_EQ(linksOf(document), GetParam().links);
    EXPECT_EQ(document.toPlainText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Links,
    ::testing::Values(
        LinkCase{"WholeText", "http://a.test/x", {{0, 15, "http://a.test/x"}}},
        LinkCase{"AtEnd", "see http://a.test", {{4, 13, "http://a.test"}}},
        LinkCase{"FullStopEndsTheSentenceNotTheLink",
                 "see http://a.test/.",
                 {{4, 14, "http://a.test/"}}},
        LinkCase{"CommaAfterTheLink", "http://a.test/, next", {{0, 14, "http://a.test/"}}},
        LinkCase{"PunctuationInsideStays",
                 "http://a.test/a.b?c=d,e!",
                 {{0, 23, "http://a.test/a.b?c=d,e"}}},
        LinkCase{"BracketOfTheLinkStays", "http://a.test/w_(x)", {{0, 19, "http://a.test/w_(x)"}}},
        LinkCase{"BracketAroundTheLink", "(https://a.test/)", {{1, 15, "https://a.test/"}}},
        LinkCase{"ApostropheEndsIt", "'http://a.test/'", {{1, 14, "http://a.test/"}}},
        LinkCase{"AngleBracketEndsIt", "<http://a.test/>", {{1, 14, "http://a.test/"}}},
        LinkCase{"CyrillicEndsIt", "http://a.test/дом", {{0, 14, "http://a.test/"}}},
        LinkCase{"QueryAndFragment", "https://a.test/p?q=1#f", {{0, 22, "https://a.test/p?q=1#f"}}},
        LinkCase{"FileTransfer", "get ftp://files.test/a.zip", {{4, 22, "ftp://files.test/a.zip"}}},
        LinkCase{"Mail", "write mailto:ann@kiv.test", {{6, 19, "mailto:ann@kiv.test"}}},
        LinkCase{"TwoLinks",
                 "http://a.test/ http://b.test/",
                 {{0, 14, "http://a.test/"}, {15, 14, "http://b.test/"}}},
        LinkCase{"OnSecondLine", "one\nhttp://a.test/", {{4, 14, "http://a.test/"}}},
        LinkCase{"CapitalPrefixIsNoLink", "HTTP://a.test/", {}},
        LinkCase{"OtherSchemesAreNoLinks", "javascript:alert(1) file:///etc/passwd data:x", {}},
        LinkCase{"PrefixAloneIsNoLink", "http:// and more", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The table holds all 33 letters in both cases. A soft sign becomes an apostrophe, so a real
// apostrophe becomes "*" and the two stay distinct in the result. The hard and soft signs give the
// same character in either case.
TEST(Transliteration, EveryLetterAndTheApostrophe) {
    const std::pair<const char16_t*, const char*> kPairs[] = {
        {u"а", "a"},  {u"б", "b"},  {u"в", "v"},   {u"г", "g"},  {u"д", "d"},  {u"е", "e"},
        {u"ё", "jo"}, {u"ж", "zh"}, {u"з", "z"},   {u"и", "i"},  {u"й", "jj"}, {u"к", "k"},
        {u"л", "l"},  {u"м", "m"},  {u"н", "n"},   {u"о", "o"},  {u"п", "p"},  {u"р", "r"},
        {u"с", "s"},  {u"т", "t"},  {u"у", "u"},   {u"ф", "f"},  {u"х", "kh"}, {u"ц", "c"},
        {u"ч", "ch"}, {u"ш", "sh"}, {u"щ", "shh"}, {u"ъ", "\""}, {u"ы", "y"},  {u"ь", "'"},
        {u"э", "eh"}, {u"ю", "yu"}, {u"я", "ya"},  {u"А", "A"},  {u"Б", "B"},  {u"В", "V"},
        {u"Г", "G"},  {u"Д", "D"},  {u"Е", "E"},   {u"Ё", "Jo"}, {u"Ж", "Zh"}, {u"З", "Z"},
        {u"И", "I"},  {u"Й", "Jj"}, {u"К", "K"},   {u"Л", "L"},  {u"М", "M"},  {u"Н", "N"},
        {u"О", "O"},  {u"П", "P"},  {u"Р", "R"},   {u"С", "S"},  {u"Т", "T"},  {u"У", "U"},
        {u"Ф", "F"},  {u"Х", "Kh"}, {u"Ц", "C"},   {u"Ч", "Ch"}, {u"Ш", "Sh"}, {u"Щ", "Shh"},
        {u"Ъ", "\""}, {u"Ы", "Y"},  {u"Ь", "'"},   {u"Э", "Eh"}, {u"Ю", "Yu"}, {u"Я", "Ya"},
        {u"'", "*"},
    };
    for (const auto& [cyrillic, latin] : kPairs)
        EXPECT_EQ(KivTextTransforms::transliteratedString(QString::fromUtf16(cyrillic)), latin)
            << QString::fromUtf16(cyrillic).toStdString();
    // A capital that turns into several letters has only the first one in upper case, so "Щ" gives
    // "Shh" and not "SHH". Characters outside the table, such as the digit and the euro sign, pass
    // through unchanged.
    EXPECT_EQ(KivTextTransforms::transliteratedString(QStringLiteral("Щука, 5 €!")),
              QStringLiteral("Shhuka, 5 €!"));
}

// `length` is counted after transliteration when that is on, and `limit` is the number of
// characters allowed for that same text.
struct SmsCase {
    const char* name;
    QString text;
    bool transliterate;
    int length;
    int limit;
};

void PrintTo(const SmsCase& c, std::ostream* os) {
    *os << c.name;
}

class SmsLength : public ::testing::TestWithParam<SmsCase> {};

// Length and limit come from two separate calls, so both must be given the same text and the same
// flag for the comparison to mean anything.
TEST_P(SmsLength, CountsAgainstTheRightLimit) {
    EXPECT_EQ(KivTextTransforms::getSmsLength(GetParam().text, GetParam().transliterate),
              GetParam().length);
    EXPECT_EQ(KivTextTransforms::smsLimit(GetParam().text, GetParam().transliterate),
              GetParam().limit);
}

// One Cyrillic letter is enough to lower the limit from 140 to 40, as 39 Latin letters and one "Я"
// show. Transliteration removes the Cyrillic and restores 140, but the text grows: 70 times "zh"
// is exactly 140, and 47 times "shh" is 141. The length is not cut at the limit, so the caller can
// see by how much a text is too long.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmsLength,
    ::testing::Values(SmsCase{"LatinAtLimit", QString(140, u'a'), false, 140, 140},
                      SmsCase{"LatinOverLimit", QString(141, u'a'), false, 141, 140},
                      SmsCase{"CyrillicAtLimit", QString(40, u'ж'), false, 40, 40},
                      SmsCase{"CyrillicOverLimit", QString(41, u'ж'), false, 41, 40},
                      SmsCase{"OneCapitalCyrillicLetterLowersTheLimit", QString(39, u'a') + u'Я',
                              false, 40, 40},
                      SmsCase{"TransliteratedWordWithZh", QStringLiteral("Жук"), true, 4, 140},
                      SmsCase{"TransliteratedAtLimit", QString(70, u'ж'), true, 140, 140},
                      SmsCase{"TransliteratedOverLimit", QString(47, u'щ'), true, 141, 140},
                      SmsCase{"Empty", QString(), false, 0, 140}),
    [](const auto& info) { return std::string(info.param.name); });

// The three matches touch each other, so a search that skips a character after a match, or that
// compares case, would miss one.
TEST(AttributedString, BoldHighlightFindsEveryOccurrenceWithoutRegardToCase) {
    QTextDocument document;
    QTextCursor(&document).insertFragment(
        KivAttributedString::stringWithBoldHighlight("котКОТкот", "КОТ", QFont()));
    // Neighbouring bold matches can share one fragment. Stepping by 3, the length of the word,
    // turns a single fragment of nine characters into 0, 3 and 6, the same as three separate ones
    // would give.
    std::vector<int> bold;
    for (auto it = document.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().fontWeight() == QFont::Bold)
            for (int k = 0; k < it.fragment().length(); k += 3)
                bold.push_back(it.fragment().position() + k);
    EXPECT_EQ(bold, (std::vector<int>{0, 3, 6}));
}

TEST(AttributedString, LinkColoursAndStrikeThrough) {
    QTextDocument document;
    QTextCursor cursor(&document);
    // The pieces are one after another in a single paragraph: "again" fills 0 to 4, "c" is at 5
    // and "s" at 6, which are the positions checked below.
    cursor.insertFragment(KivAttributedString::hyperlinkFromString("again", QUrl("kiv-resend:3")));
    cursor.insertFragment(KivAttributedString::coloredString("c", QColor(Qt::red), QColor()));
    cursor.insertFragment(KivAttributedString::strikedString("s"));
    // The cursor is set one place further on because charFormat() reports the character to its
    // left.
    auto formatAt = [&](int position) {
        QTextCursor at(&document);
        at.setPosition(position + 1);
        return at.charFormat();
    };
    EXPECT_EQ(formatAt(0).anchorHref(), "kiv-resend:3");
    EXPECT_EQ(formatAt(5).foreground().color(), QColor(Qt::red));
    // An invalid QColor means no background, so the property must be absent altogether and not
    // merely hold an empty brush.
    EXPECT_FALSE(formatAt(5).hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_TRUE(formatAt(6).fontStrikeOut());
}

}  // namespace
