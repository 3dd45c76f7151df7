/*
 * Converts message text between its forms, either by editing the QTextDocument in place or by
 * building a new string. Pictures located by smilePositions become text through replaceSmileAt;
 * replaceTagWithSmiles goes the other way, parsing tags with currentFormAt and oldFormAt and
 * placing pictures with insertSmile. A picture fills one character position, so edits that change
 * the length run from the end backwards or keep a copy of the text in step. Link targets go
 * through kivSafeLinkTarget, where an empty result means no link. The SMS methods work on plain
 * strings and share one letter table.
 */
#include "KivTextTransforms.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>

#include "KivRtfLink.h"
#include "KivSmilePicture.h"
#include "KivSmilesSetController.h"

namespace {

// A smiley tag found in text: its extent, the id and the alt text (null for
// the old form, which has none).
struct FoundTag {
    // Counted from the opening bracket to just past the closing one, so start plus length is the
    // first character after the tag.
    qsizetype length = 0;
    QString id;
    QString alt;
};

// The range is checked before the comparison, so callers may probe positions beyond the end of the
// text.
bool literalAt(const QString& text, qsizetype at, QStringView literal,
               Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    return at >= 0 && at + literal.size() <= text.size() &&
           QStringView(text).mid(at, literal.size()).compare(literal, cs) == 0;
}

// "<SMILE>", "id=" 0-4 characters later, an id of 0-5 characters ending at a
// space, "alt='" right after the space or one later, the alt text up to the
// next apostrophe (no "<" after its first character), then "</SMILE>" right
// after the apostrophe or one later.
std::optional<FoundTag> currentFormAt(const QString& text, qsizetype start) {
    static constexpr QStringView kOpen = u"<SMILE>", kId = u"id=", kAlt = u"alt='",
                                 kClose = u"</SMILE>";
    if (!literalAt(text, start, kOpen)) return std::nullopt;
    // The smallest gap that fits wins. Example with the tag at 0, no gap, id 12 and alt text a:
    // the id starts at 10, the space is at 12, the alt text starts at 18, its apostrophe is at 19
    // and the tag ends at 28.
    qsizetype id = -1;
    for (qsizetype gap = 0; gap <= 4 && id < 0; ++gap)
        if (literalAt(text, start + kOpen.size() + gap, kId, Qt::CaseInsensitive))
            id = start + kOpen.size() + gap + kId.size();
    if (id < 0) return std::nullopt;
    qsizetype space = -1;
    // Six positions are probed, so an id of five characters still finds its space and one of six
    // makes the tag malformed.
    for (qsizetype k = 0; k <= 5 && space < 0 && id + k < text.size(); ++k)
        if (text[id + k] == u' ') space = id + k;
    if (space < 0) return std::nullopt;
    qsizetype alt = -1;
    for (qsizetype gap = 1; gap <= 2 && alt < 0; ++gap)
        if (literalAt(text, space + gap, kAlt, Qt::CaseInsensitive))
            alt = space + gap + kAlt.size();
    if (alt < 0) return std::nullopt;
    const qsizetype quote = text.indexOf(u'\'', alt);
    if (quote < 0) return std::nullopt;
    // An opening bracket before the apostrophe means that the apostrophe belongs to later text.
    // The search starts one character in, so an alt text may itself begin with a bracket.
    const qsizetype bracket = text.indexOf(u'<', alt + 1);
    if (bracket >= 0 && bracket < quote) return std::nullopt;
    for (qsizetype gap = 1; gap <= 2; ++gap)
        if (literalAt(text, quote + gap, kClose)) {
            const qsizetype end = quote + gap + kClose.size();
            return FoundTag{end - start, text.mid(id, space - id), text.mid(alt, quote - alt)};
        }
    return std::nullopt;
}

// "<###20###img", 2 to 5 characters, ">": 15 to 18 characters, the whole tag
// being the id.
std::optional<FoundTag> oldFormAt(const QString& text, qsizetype start) {
    static constexpr QStringView kOpen = u"<###20###img";
    if (!literalAt(text, start, kOpen)) return std::nullopt;
    const qsizetype close = text.indexOf(u'>', start + kOpen.size());
    // The opening is 12 characters long, so two characters after it put the bracket at offset 14
    // and five put it at 17. A bracket that was not found (-1) fails the first test as well.
    if (close < start + 14 || close > start + 17) return std::nullopt;
    return FoundTag{close + 1 - start, text.mid(start, close + 1 - start), QString()};
}

// A cursor reports the format of the character before it, hence the step of one: for character 4
// it stands at 5.
QTextCharFormat formatOfCharacter(QTextDocument* document, qsizetype position) {
    QTextCursor cursor(document);
    cursor.setPosition(int(position + 1));
    return cursor.charFormat();
}

// The character format of a picture without the picture.
QTextCharFormat textFormatOf(QTextCharFormat format) {
    // Font, colour and the like stay. With the object type left in, the text inserted in place of
    // the picture would still count as an image.
    for (int property : {int(QTextFormat::ObjectType), int(QTextFormat::ImageName),
                         int(QTextFormat::ImageWidth), int(QTextFormat::ImageHeight)})
        format.clearProperty(property);
    return format;
}

bool isUrlCharacter(QChar c) {
    static const QString kUrlCharacters = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/~!@#$%^&*()_+|=-`.,?:[]{}");
    return kUrlCharacters.contains(c);
}

// Punctuation that ends a sentence is not part of a link written at its end
// ("see http://a.test/x." opens /x); a closing bracket stays only when the
// link opened one.
qsizetype withoutTrailingPunctuation(const QString& text, qsizetype start, qsizetype end) {
    static const QString kSentencePunctuation = QStringLiteral(".,?!:;");
    while (end > start) {
        const QChar last = text[end - 1];
        const bool unbalancedBracket = last == u')' && text.mid(start, end - start).count(u'(') <
                                                           text.mid(start, end - start).count(u')');
        if (!kSentencePunctuation.contains(last) && !unbalancedBracket) break;
        --end;
    }
    return end;
}

struct Letter {
    char16_t cyrillic;
    const char* latin;
};

// Lower-case letters; a capital maps to the same letters with the first one
// capitalised.
constexpr Letter kLetters[] = {
    {u'а', "a"},  {u'б', "b"},  {u'в', "v"},   {u'г', "g"},  {u'д', "d"},  {u'е', "e"},
    {u'ё', "jo"}, {u'ж', "zh"}, {u'з', "z"},   {u'и', "i"},  {u'й', "jj"}, {u'к', "k"},
    {u'л', "l"},  {u'м', "m"},  {u'н', "n"},   {u'о', "o"},  {u'п', "p"},  {u'р', "r"},
    {u'с', "s"},  {u'т', "t"},  {u'у', "u"},   {u'ф', "f"},  {u'х', "kh"}, {u'ц', "c"},
    {u'ч', "ch"}, {u'ш', "sh"}, {u'щ', "shh"}, {u'ъ', "\""}, {u'ы', "y"},  {u'ь', "'"},
    {u'э', "eh"}, {u'ю', "yu"}, {u'я', "ya"},
};

const QHash<QChar, QString>& transliterationTable() {
    // Built on first use. Capitals are derived from the lower-case entries, so "shh" also gives
    // "Shh". A typed apostrophe becomes an asterisk, which keeps it apart from the apostrophe
    // written for the soft sign.
    static const QHash<QChar, QString> table = [] {
        QHash<QChar, QString> t;
        for (const Letter& letter : kLetters) {
            const QString latin = QString::fromLatin1(letter.latin);
            t.insert(QChar(letter.cyrillic), latin);
            t.insert(QChar(letter.cyrillic).toUpper(), latin.left(1).toUpper() + latin.mid(1));
        }
        t.insert(u'\'', QStringLiteral("*"));
        return t;
    }();
    return table;
}

}  // namespace

const QStringList& KivTextTransforms::linkPrefixes() {
    static const QStringList prefixes = {QStringLiteral("http://"), QStringLiteral("https://"),
                                         QStringLiteral("ftp://"), QStringLiteral("mailto:")};
    return prefixes;
}

// Each prefix gets its own pass. Marking changes formats but no characters, so one pass does not
// disturb the next.
void KivTextTransforms::collectHyperlinksInMessage(QTextDocument* message) {
    for (const QString& prefix : linkPrefixes()) collectHyperlinks(message, prefix);
}

void KivTextTransforms::collectHyperlinks(QTextDocument* message, const QString& pattern) {
    // Raw text has one unit per document position, so an index found here serves directly as a
    // cursor position.
    const QString text = message->toRawText();
    qsizetype offset = 0;
    for (;;) {
        const qsizetype start = text.indexOf(pattern, offset);
        // An empty pattern would match at every offset and could keep the loop from advancing.
        if (start < 0 || pattern.isEmpty()) return;
        qsizetype end = start;
        while (end < text.size() && isUrlCharacter(text[end])) ++end;
        // Trimming may reach into the prefix: a lone "mailto:" would lose its colon. The lower
        // bound keeps the prefix whole and makes sure that the search moves on.
        end = std::max(withoutTrailingPunctuation(text, start, end), start + pattern.size());
        const QString target = kivSafeLinkTarget(text.mid(start, end - start));
        if (!target.isEmpty()) {
            QTextCursor cursor(message);
            cursor.setPosition(int(start));
            cursor.setPosition(int(end), QTextCursor::KeepAnchor);
            QTextCharFormat link;
            link.setAnchor(true);
            link.setAnchorHref(target);
            link.setForeground(QColor(0, 0, 238));
            link.setFontUnderline(true);
            // Merging adds the link properties and leaves the font of the text as it was.
            cursor.mergeCharFormat(link);
        }
        offset = end;
    }
}

void KivTextTransforms::replaceSmiles(QTextDocument* message, bool withTag, int smileCount,
                                      const KivSmilesSetController& smiles) {
    const QList<int> positions = smilePositions(*message);
    int left = 0;
    // Going backwards keeps the remaining positions valid, because a replacement may be longer
    // than the one character it replaces. With five pictures and a `smileCount` of 2, the last two
    // are skipped and the first three replaced.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        if (message->isEmpty()) return;
        if (smileCount > 0 && left < smileCount) {
            ++left;
            continue;
        }
        replaceSmileAt(message, *it, withTag, smiles);
    }
}

void KivTextTransforms::replaceSmileAt(QTextDocument* message, int position, bool withTag,
                                       const KivSmilesSetController& smiles) {
    QTextCursor cursor(message);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    // The cursor now stands just after the picture, so this is the picture's own format, from
    // which its name is read.
    const QTextCharFormat format = cursor.charFormat();
    QString replacement;
    if (const KivSmile* smile = smiles.getSmileWithImageName(format.toImageFormat().name()))
        replacement = withTag ? smile->getTag() : smile->alt();
    // Inserting replaces the selection; an empty replacement simply removes the picture.
    cursor.insertText(replacement, textFormatOf(format));
}

QList<int> KivTextTransforms::smilePositions(const QTextDocument& message, int from) {
    QList<int> positions;
    for (QTextBlock block = message.findBlock(from); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat() ||
                fragment.charFormat().toImageFormat().name().isEmpty())
                continue;
            // Equal pictures side by side share one fragment: one at 4 with length 3 yields 4, 5
            // and 6. The first block may begin before `from`, hence the test on each position.
            for (int k = 0; k < fragment.length(); ++k)
                if (fragment.position() + k >= from) positions.append(fragment.position() + k);
        }
    return positions;
}

void KivTextTransforms::removeForeignContent(QTextDocument* message) {
    struct Span {
        int position;
        int length;
        bool object;
    };
    // Spans are collected first and applied afterwards, as editing would upset the fragments being
    // walked.
    std::vector<Span> spans;
    for (QTextBlock block = message->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() != QTextFormat::NoObject || format.isImageFormat()) {
                spans.push_back({fragment.position(), fragment.length(), true});
                continue;
            }
            const QString text = fragment.text();
            // This character can also stand in ordinary text without an object format, which the
            // test above does not catch.
            for (qsizetype k = text.indexOf(QChar::ObjectReplacementCharacter); k >= 0;
                 k = text.indexOf(QChar::ObjectReplacementCharacter, k + 1))
                spans.push_back({fragment.position() + int(k), 1, true});
            // Pushed after the objects of the same fragment, so the backward pass below handles
            // the link first, while the fragment still has its full length.
            if (format.isAnchor() && kivSafeLinkTarget(format.anchorHref()).isEmpty())
                spans.push_back({fragment.position(), fragment.length(), false});
        }
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        QTextCursor cursor(message);
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        if (it->object) {
            cursor.removeSelectedText();
            continue;
        }
        // Properties have to be cleared on a copy and set back, since merging can only add or
        // change them. The rest of the format stays.
        QTextCharFormat plain = cursor.charFormat();
        plain.setAnchor(false);
        plain.clearProperty(QTextFormat::AnchorHref);
        plain.clearProperty(QTextFormat::AnchorName);
        cursor.setCharFormat(plain);
    }
}

void KivTextTransforms::replaceTagWithSmiles(QTextDocument* message, bool onlyAlt,
                                             const KivSmilesSetController& smiles) {
    // `text` mirrors the document as it is edited, so positions stay in step.
    QString text = message->toRawText();
    qsizetype i = 0;
    while (i < text.size()) {
        std::optional<FoundTag> tag;
        if (text[i] == u'<') {
            tag = currentFormAt(text, i);
            if (!tag) tag = oldFormAt(text, i);
        }
        if (!tag) {
            ++i;
            continue;
        }
        const KivSmile* smile = smiles.getSmileWithId(tag->id);
        // Read before the tag is removed, so that its replacement takes over the format of the
        // tag's first character.
        const QTextCharFormat format = formatOfCharacter(message, i);
        QTextCursor cursor(message);
        cursor.setPosition(int(i));
        cursor.setPosition(int(i + tag->length), QTextCursor::KeepAnchor);
        if (smile && !onlyAlt) {
            cursor.removeSelectedText();
            cursor.setCharFormat(format);
            insertSmile(cursor, *smile);
            // The picture fills one position, so the copy gets one character too: a tag of 28
            // units at 5 shortens both by 27 and the scan goes on at 6.
            text.replace(i, tag->length, QChar::ObjectReplacementCharacter);
            ++i;
        } else {
            QString replacement = tag->alt;
            if (smile) {
                // The tests are for null, not empty: an alt text that is set but empty is used as
                // it is.
                replacement = !smile->alt().isNull()   ? smile->alt()
                              : !smile->tip().isNull() ? smile->tip()
                                                       : tag->alt;
            }
            cursor.insertText(replacement, format);
            text.replace(i, tag->length, replacement);
            // Skips the inserted text, so an alt text that looks like a tag is not converted in
            // turn.
            i += replacement.size();
        }
        if (text.size() <= 1) return;
    }
}

void KivTextTransforms::insertSmile(QTextCursor& cursor, const KivSmile& smile) {
    QTextDocument* document = cursor.document();
    const QUrl name(smile.imageFileName());
    // Added once for each file name; further copies of the same smiley in this document share the
    // picture.
    if (document->resource(QTextDocument::ImageResource, name).isNull())
        document->addResource(QTextDocument::ImageResource, name, KivSmilePicture::frame(smile));
    QTextImageFormat image;
    // The cursor's format goes in first, so that the name, tool tip and alignment set below take
    // precedence over it.
    image.merge(cursor.charFormat());
    image.setName(smile.imageFileName());
    image.setToolTip(smile.tip());
    image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    cursor.insertImage(image);
}

// Counts named pictures whether or not the smiley set knows them.
int KivTextTransforms::smileCount(const QTextDocument& message) {
    return int(smilePositions(message).size());
}

QString KivTextTransforms::transliteratedString(const QString& text) {
    const QHash<QChar, QString>& table = transliterationTable();
    QString result;
    result.reserve(text.size() * 2);
    for (QChar c : text) {
        auto it = table.constFind(c);
        if (it == table.cend())
            result.append(c);
        else
            result.append(*it);
    }
    return result;
}

// Transliteration can lengthen the text: "щи" counts 2 as typed and 4 as "shhi".
int KivTextTransforms::getSmsLength(const QString& text, bool transliterate) {
    return int(transliterate ? transliteratedString(text).size() : text.size());
}

int KivTextTransforms::smsLimit(const QString& text, bool transliterate) {
    static const QString kCyrillic = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    if (transliterate) return 140;
    // Lowering the text lets the lower-case list match capitals too; a single listed letter is
    // enough for the limit of 40.
    const QString lower = text.toLower();
    for (QChar c : lower)
        if (kCyrillic.contains(c)) return 40;
    return 140;
}
