/*
 * Walks the tokens of an RTF text once and feeds text and paragraphs to a document builder. An
 * opening brace pushes a copy of the current group state and a closing brace pops it, so
 * formatting ends with its group. The destination in the top state decides where characters go:
 * into the document, a header table, a field instruction or nowhere. Groups to be left out are
 * popped or never pushed, and are then followed only by counting braces. Fonts, colours and open
 * fields live outside the group states, because later groups need what earlier ones collected.
 */
#include "KivRtfReader.h"

#include "KivCodePage.h"
#include "KivRtfControlWords.h"
#include "KivRtfDocumentBuilder.h"
#include "KivRtfLink.h"
#include "KivRtfTokenizer.h"

#include <QTextDocument>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Bounds on what the header tables and a field instruction may hold.
constexpr qsizetype kMaxTableEntries = 1024;
constexpr qsizetype kMaxFontNameLength = 256;
constexpr qsizetype kMaxInstructionLength = 2048;
constexpr int kMaxUnicodeSkip = 64;
// 12 points, the size taken for \fs without a number.
constexpr int kDefaultHalfPoints = 24;

enum class Destination {
    Text,
    FontTable,
    ColourTable,
    FieldInstruction,
    Hidden,  // text is dropped, inner groups are read (an object, whose result shows)
};

struct GroupState {
    Destination destination = Destination::Text;
    KivRtfCharState chars;
    int unicodeSkip = 1;
};

// The instruction is kept here and not in the group state, because the group that holds it is
// normally closed before the result group opens and needs it.
struct OpenField {
    size_t depth;  // the group depth at which the field's group was opened
    QString instruction;
};

// Characters that a peer may not place in the document: controls other than
// the tab, and the characters the document uses for its own structure.
bool isStorable(char32_t c) {
    if (c < 0x20) return c == u'\t';
    if (c >= 0x7F && c < 0xA0) return false;
    return c != 0x2029 && c != 0xFDD0 && c != 0xFDD1 && c != 0xFFFC && c != 0xFFFE && c != 0xFFFF &&
           c <= 0x10FFFF;
}

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// \b and \b1 switch bold on, \b0 switches it off.
bool flagOn(const KivRtfToken& token) {
    return !token.hasParam || token.param != 0;
}

// Reads one input and is then spent: the flags, tables and group stack are not reset for a second
// run.
class Interpreter {
  public:
    Interpreter(QTextDocument* document, const KivRtfLimits& limits)
        : limits_(limits), builder_(document, tables_, limits.maxTextLength) {}

    KivRtfReadStatus run(std::string_view rtf);

  private:
    void handle(const KivRtfToken& token);
    void openGroup();
    void closeGroup();
    void skipCurrentGroup();
    void controlWord(const KivRtfToken& token, bool ignorable);
    void formatting(KivRtfWord word, const KivRtfToken& token);
    void controlSymbol(char symbol);
    void unicode(int value);
    void text(std::string_view bytes);
    void putChars(QStringView chars);
    void paragraph();
    void commitFont();
    void commitColour();

    // Needs a group on the stack. handle() drops tokens that come before the first brace, and
    // run() stops once the last group is closed.
    GroupState& top() { return stack_.back(); }
    // True when the innermost open field was opened by the current group.
    bool fieldOfThisGroup() const {
        return !fields_.empty() && fields_.back().depth == stack_.size();
    }
    // The code page of \'hh bytes: the font entry's own while the font table is
    // read, else that of the run's font.
    int codePage() {
        int page = fontCodePage_;
        if (top().destination != Destination::FontTable) {
            const auto font = tables_.fonts.constFind(top().chars.font);
            page = font != tables_.fonts.cend() ? font->codePage : 0;
        }
        return page != 0 ? page : documentCodePage_;
    }

    // Held by reference, so the limits must outlive the interpreter.
    const KivRtfLimits& limits_;
    // Declared before builder_, whose constructor is handed the tables; members are initialised in
    // declaration order.
    KivRtfTables tables_;
    KivRtfDocumentBuilder builder_;
    std::vector<GroupState> stack_;
    std::vector<OpenField> fields_;
    long long skipNesting_ = 0;  // braces still open inside a group being left out
    int pendingSkip_ = 0;        // fallback characters still to drop after \uN
    char16_t highSurrogate_ = 0;
    bool ignorable_ = false;  // the last token was \*
    bool tooDeep_ = false;
    bool done_ = false;
    int documentCodePage_ = 1252;
    int defaultFont_ = 0;
    // The font entry being read, made up of number, code page and name, until commitFont() stores
    // it.
    int fontIndex_ = 0;
    int fontCodePage_ = 0;
    QString fontName_;
    // The colour entry being read. colourGiven_ tells black from an entry with no components at
    // all.
    int colour_[3] = {0, 0, 0};
    bool colourGiven_ = false;
    QString scratch_;
};

KivRtfReadStatus Interpreter::run(std::string_view rtf) {
    KivRtfTokenizer tokenizer(rtf);
    while (!done_ && !builder_.full()) {
        const KivRtfToken token = tokenizer.next();
        if (token.kind == KivRtfToken::End) break;
        handle(token);
    }
    // Runs on every way out of the loop, and before full() is asked for the status. Text over the
    // limit outranks nesting that was too deep when both happened.
    builder_.finish();
    if (builder_.full()) return KivRtfReadStatus::TooLong;
    return tooDeep_ ? KivRtfReadStatus::TooDeep : KivRtfReadStatus::Ok;
}

void Interpreter::handle(const KivRtfToken& token) {
    // Inside a left-out group only braces matter. The brace that brings the count to 0 is the
    // group's own and is used up here, so closeGroup() never sees it.
    if (skipNesting_ > 0) {
        if (token.kind == KivRtfToken::GroupOpen) ++skipNesting_;
        if (token.kind == KivRtfToken::GroupClose) --skipNesting_;
        return;
    }
    if (stack_.empty() && token.kind != KivRtfToken::GroupOpen) return;  // before the document
    // \* marks just the token that follows it, so the flag is taken and cleared before dispatch;
    // only another \* sets it again.
    const bool ignorable = ignorable_;
    ignorable_ = false;
    switch (token.kind) {
        case KivRtfToken::GroupOpen:
            openGroup();
            return;
        case KivRtfToken::GroupClose:
            closeGroup();
            return;
        case KivRtfToken::Text:
            // Text skips its fallback byte by byte in text(), so it leaves before the count below
            // is applied.
            text(token.word);
            return;
        default:
            break;
    }
    // Control words, symbols and \'hh bytes each count as one fallback character.
    if (pendingSkip_ > 0) {
        --pendingSkip_;
        return;
    }
    if (token.kind == KivRtfToken::ControlWord) {
        controlWord(token, ignorable);
    } else if (token.kind == KivRtfToken::ControlSymbol) {
        controlSymbol(token.symbol);
    } else if (token.kind == KivRtfToken::HexByte) {
        const char16_t c = kivDecodeByte(codePage(), token.byte);
        if (c != 0) putChars(QStringView(&c, 1));
    }
}

void Interpreter::openGroup() {
    pendingSkip_ = 0;
    // With a limit of 64 the 65th nested group is skipped. The lower bound of 1 lets the document
    // group open even when the limit is zero or negative.
    if (stack_.size() >= size_t(std::max(limits_.maxGroupDepth, 1))) {
        tooDeep_ = true;
        skipNesting_ = 1;
        return;
    }
    stack_.push_back(stack_.empty() ? GroupState{} : top());
}

void Interpreter::closeGroup() {
    pendingSkip_ = 0;
    // A last font name without its semicolon is stored here. This and the field check look at the
    // group being closed, so both come before the pop.
    if (top().destination == Destination::FontTable) commitFont();
    if (fieldOfThisGroup()) fields_.pop_back();
    stack_.pop_back();
    if (stack_.empty()) done_ = true;
}

// Leaves out the rest of the group just opened; the document group itself is never left.
void Interpreter::skipCurrentGroup() {
    if (stack_.size() <= 1) return;
    // The state is popped now because the group's closing brace will only be counted. Counting
    // starts at 1 for the brace that is already open.
    if (fieldOfThisGroup()) fields_.pop_back();
    stack_.pop_back();
    skipNesting_ = 1;
}

void Interpreter::controlWord(const KivRtfToken& token, bool ignorable) {
    const KivRtfWordInfo info = kivRtfLookupWord(token.word);
    // This reference dangles once skipCurrentGroup() has popped the state, so the cases that call
    // it return at once.
    GroupState& group = top();
    using W = KivRtfWord;
    switch (info.word) {
        case W::Unknown:
            // With a word the table does not know, `{\*\word text}` is dropped whole, while
            // `{\word text}` loses only the word and keeps its text.
            if (ignorable) skipCurrentGroup();
            return;
        case W::SkippedDestination:
            skipCurrentGroup();
            return;
        case W::FontTable:
            group.destination = Destination::FontTable;
            return;
        case W::ColourTable:
            // A later colour table replaces the earlier one, so its entries count from 0 again.
            tables_.colours.clear();
            group.destination = Destination::ColourTable;
            return;
        case W::Field:
            // One field per group: a repeated \field starts that field afresh.
            if (fieldOfThisGroup()) {
                fields_.back().instruction.clear();
            } else {
                fields_.push_back({stack_.size(), {}});
            }
            return;
        case W::FieldInstruction:
            // putChars() writes to the innermost open field without checking for one, so this
            // destination is entered only while a field is open. The field is popped with its own
            // group at the earliest, and so outlasts the instruction groups inside it.
            if (fields_.empty()) return skipCurrentGroup();
            group.destination = Destination::FieldInstruction;
            return;
        case W::FieldResult:
            // The link is worked out once, from the instruction gathered so far, and groups nested
            // in the result inherit it. An empty target leaves the result as plain text.
            group.destination = Destination::Text;
            group.chars.href =
                fields_.empty() ? QString() : kivHyperlinkFieldTarget(fields_.back().instruction);
            return;
        case W::Object:
            group.destination = Destination::Hidden;
            return;
        case W::ObjectResult:
            group.destination = Destination::Text;
            return;
        case W::AnsiCodePage:
            documentCodePage_ = kivIsSupportedCodePage(token.param) ? token.param : 1252;
            return;
        case W::DefaultFont:
            defaultFont_ = token.param;
            // Set on the current group as well, so text before any \fN, and the groups opened from
            // here on, use the default font.
            group.chars.font = token.param;
            return;
        case W::Paragraph:
            paragraph();
            return;
        case W::Character:
            putChars(QStringView(&info.character, 1));
            return;
        case W::Unicode:
            unicode(token.param);
            return;
        case W::UnicodeSkip:
            group.unicodeSkip = std::clamp(token.param, 0, kMaxUnicodeSkip);
            return;
        default:
            formatting(info.word, token);
    }
}

void Interpreter::formatting(KivRtfWord word, const KivRtfToken& token) {
    GroupState& group = top();
    KivRtfCharState& chars = group.chars;
    const bool inFontTable = group.destination == Destination::FontTable;
    using W = KivRtfWord;
    switch (word) {
        case W::Font:
            if (inFontTable) {
                // In the font table \fN starts an entry. The previous one is stored first in case
                // its semicolon was missing, and the code page is reset so that it does not carry
                // over to the new font.
                commitFont();
                fontIndex_ = token.param;
                fontCodePage_ = 0;
            } else {
                chars.font = token.param;
            }
            return;
        case W::FontCharset:
            if (inFontTable) fontCodePage_ = kivCodePageForCharset(token.param);
            return;
        case W::FontCodePage:
            if (inFontTable && kivIsSupportedCodePage(token.param)) fontCodePage_ = token.param;
            return;
        case W::Red:
        case W::Green:
        case W::Blue:
            // The subtraction gives 0, 1 or 2 and relies on Red, Green and Blue being consecutive
            // in KivRtfWord.
            colour_[int(word) - int(W::Red)] = std::clamp(token.param, 0, 255);
            colourGiven_ = true;
            return;
        case W::Plain:
            // Formatting returns to the defaults, but the link stays: it belongs to the field
            // around the text and not to the character formatting.
            chars = KivRtfCharState{.font = defaultFont_, .href = chars.href};
            return;
        case W::FontSize:
            // Sizes are in half-points: \fs21 is 10.5 points. The range runs from 1 to 1638
            // points.
            chars.halfPoints =
                token.hasParam ? std::clamp(token.param, 2, 3276) : kDefaultHalfPoints;
            return;
        case W::Bold:
            chars.bold = flagOn(token);
            return;
        case W::Italic:
            chars.italic = flagOn(token);
            return;
        case W::Underline:
            chars.underline = flagOn(token);
            return;
        case W::UnderlineNone:
            chars.underline = false;
            return;
        case W::Strike:
            chars.strike = flagOn(token);
            return;
        case W::Foreground:
            chars.foreground = token.param;
            return;
        case W::Background:
            chars.background = token.param;
            return;
        default:
            return;
    }
}

void Interpreter::controlSymbol(char symbol) {
    switch (symbol) {
        case '\\':
        case '{':
        case '}': {
            const char16_t c = static_cast<unsigned char>(symbol);
            putChars(QStringView(&c, 1));
            return;
        }
        case '~':
            putChars(u"\u00A0");
            return;
        case '_':
            putChars(u"\u2011");
            return;
        case '*':
            ignorable_ = true;
            return;
        case '\n':
        case '\r':
            // A backslash before a line end is a paragraph break. With a CR LF pair the CR gives
            // the break, and the LF that follows is dropped by text() as a control, so there is
            // only one.
            paragraph();
            return;
        default:
            return;  // optional hyphens, index marks and broken \'hh stand for nothing
    }
}

void Interpreter::unicode(int value) {
    pendingSkip_ = top().unicodeSkip;
    // The parameter is a signed 16-bit number; a few writers put whole code points.
    const char32_t c = value < 0 ? char32_t(value + 0x10000) : char32_t(value);
    if (isLowSurrogate(c) && highSurrogate_ != 0) {
        const char16_t pair[2] = {highSurrogate_, char16_t(c)};
        highSurrogate_ = 0;
        putChars(QStringView(pair, 2));
        return;
    }
    // A first half that was not followed by its second half is dropped, as is a second half on its
    // own.
    highSurrogate_ = 0;
    if (isHighSurrogate(c)) {
        highSurrogate_ = char16_t(c);
    } else if (!isLowSurrogate(c) && isStorable(c)) {
        const QString chars = QString::fromUcs4(&c, 1);
        putChars(chars);
    }
}

void Interpreter::text(std::string_view bytes) {
    scratch_.clear();
    const int page = codePage();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        // This test comes before the fallback count, so a line break in the source is never taken
        // for a fallback character.
        if (b < 0x20 && b != '\t') continue;  // line breaks and other controls in the source
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            continue;
        }
        const char16_t c = kivDecodeByte(page, b);
        if (c != 0) scratch_.append(QChar(c));
    }
    if (!scratch_.isEmpty()) putChars(scratch_);
}

void Interpreter::putChars(QStringView chars) {
    // Decoded characters of every origin pass through here, so a surrogate half cannot pair up
    // across other text.
    highSurrogate_ = 0;
    switch (top().destination) {
        case Destination::Text:
            builder_.appendText(chars, top().chars);
            return;
        case Destination::FontTable:
            for (const QChar c : chars) {
                // The semicolon ends an entry even when the name has reached its length limit and
                // further characters are being dropped.
                if (c == u';') {
                    commitFont();
                } else if (fontName_.size() < kMaxFontNameLength) {
                    fontName_.append(c);
                }
            }
            return;
        case Destination::ColourTable:
            for (const QChar c : chars) {
                // Colour values arrive as control words, so the semicolon is the only character
                // with a meaning here.
                if (c == u';') commitColour();
            }
            return;
        case Destination::FieldInstruction: {
            QString& instruction = fields_.back().instruction;
            // The instruction never grows past the limit, so the difference is never negative; at
            // the limit nothing more is appended.
            instruction.append(
                chars.first(std::min(chars.size(), kMaxInstructionLength - instruction.size())));
            return;
        }
        case Destination::Hidden:
            return;
    }
}

void Interpreter::paragraph() {
    // Paragraph words inside a header table, a field instruction or a hidden object add nothing to
    // the document.
    if (top().destination == Destination::Text) {
        highSurrogate_ = 0;
        builder_.appendParagraph(top().chars);
    }
}

void Interpreter::commitFont() {
    const QString family = fontName_.trimmed();
    fontName_.clear();
    // A semicolon, the next \fN and the end of a group can each commit the same entry. The name is
    // emptied the first time, so the later calls store nothing.
    if (family.isEmpty()) return;
    // A full table takes no new font numbers but still replaces the ones it has.
    if (tables_.fonts.size() < kMaxTableEntries || tables_.fonts.contains(fontIndex_)) {
        tables_.fonts.insert(fontIndex_, KivRtfFont{family, fontCodePage_});
    }
}

void Interpreter::commitColour() {
    if (tables_.colours.size() < kMaxTableEntries) {
        // An entry without components becomes an invalid colour but keeps its place: in
        // `{\colortbl ;\red255;}` entry 0 is invalid and entry 1 is red, with green and blue left
        // at 0.
        tables_.colours.append(colourGiven_ ? QColor(colour_[0], colour_[1], colour_[2])
                                            : QColor());
    }
    colour_[0] = colour_[1] = colour_[2] = 0;
    colourGiven_ = false;
}

bool startsRtf(std::string_view rtf) {
    const size_t start = rtf.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || !rtf.substr(start).starts_with("{\\rtf")) return false;
    const size_t after = start + 5;
    // The word must end after its five characters: `{\rtf1` and a bare `{\rtf` pass, `{\rtfx` does
    // not.
    return after >= rtf.size() || !std::isalpha(static_cast<unsigned char>(rtf[after]));
}

}  // namespace

KivRtfReadStatus KivRtfReader::read(QByteArrayView rtf, QTextDocument* document) const {
    const std::string_view bytes(rtf.data(), size_t(rtf.size()));
    if (!startsRtf(bytes)) return KivRtfReadStatus::NotRtf;
    const bool undo = document->isUndoRedoEnabled();
    // Undo is off while the document is filled, so loading leaves no undo steps, and the caller's
    // setting is put back afterwards.
    document->setUndoRedoEnabled(false);
    document->clear();
    const KivRtfReadStatus status = Interpreter(document, limits_).run(bytes);
    document->setUndoRedoEnabled(undo);
    return status;
}

QString KivRtfReader::statusText(KivRtfReadStatus status) {
    switch (status) {
        case KivRtfReadStatus::Ok:
            return QStringLiteral("rich text read");
        case KivRtfReadStatus::NotRtf:
            return QStringLiteral("not RTF data");
        case KivRtfReadStatus::TooDeep:
            return QStringLiteral("RTF groups nested too deeply were left out");
        case KivRtfReadStatus::TooLong:
            return QStringLiteral("RTF text beyond the length limit was left out");
    }
    // Reached only by a value outside the enumeration.
    return {};
}
