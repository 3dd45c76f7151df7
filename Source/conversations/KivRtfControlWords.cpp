/*
 * Maps the name of an RTF control word to what the reader should do with it, through one hash
 * table built on the first lookup and only read afterwards. Many names share a meaning, so the
 * reader handles a few kinds of word instead of every spelling. Words that stand for a single
 * character carry that character with them, and names not in the table come back as Unknown.
 */
#include "KivRtfControlWords.h"

#include <unordered_map>

namespace {

using Table = std::unordered_map<std::string_view, KivRtfWordInfo>;

// The keys are views that own no text, so only string literals or other text that lives as long as
// the program may be added.
Table makeTable() {
    using W = KivRtfWord;
    // Entries without a second value get character 0, which has a meaning only for Character. A
    // table's layout is reduced to text: "cell" gives a tab and "row" ends the paragraph, so a row
    // of three cells becomes one line with tabs. "line" gives the line separator U+2028, which
    // breaks the line but stays in the paragraph.
    Table table = {
        {"fonttbl", {W::FontTable}},
        {"colortbl", {W::ColourTable}},
        {"field", {W::Field}},
        {"fldinst", {W::FieldInstruction}},
        {"fldrslt", {W::FieldResult}},
        {"object", {W::Object}},
        {"result", {W::ObjectResult}},
        {"ansicpg", {W::AnsiCodePage}},
        {"deff", {W::DefaultFont}},
        {"f", {W::Font}},
        {"fcharset", {W::FontCharset}},
        {"cpg", {W::FontCodePage}},
        {"red", {W::Red}},
        {"green", {W::Green}},
        {"blue", {W::Blue}},
        {"plain", {W::Plain}},
        {"fs", {W::FontSize}},
        {"b", {W::Bold}},
        {"i", {W::Italic}},
        {"ulnone", {W::UnderlineNone}},
        {"strike", {W::Strike}},
        {"striked", {W::Strike}},
        {"cf", {W::Foreground}},
        {"cb", {W::Background}},
        {"highlight", {W::Background}},
        {"chcbpat", {W::Background}},
        {"par", {W::Paragraph}},
        {"sect", {W::Paragraph}},
        {"row", {W::Paragraph}},
        {"u", {W::Unicode}},
        {"uc", {W::UnicodeSkip}},
        {"line", {W::Character, u'\u2028'}},
        {"tab", {W::Character, u'\t'}},
        {"cell", {W::Character, u'\t'}},
        {"lquote", {W::Character, u'\u2018'}},
        {"rquote", {W::Character, u'\u2019'}},
        {"ldblquote", {W::Character, u'\u201C'}},
        {"rdblquote", {W::Character, u'\u201D'}},
        {"bullet", {W::Character, u'\u2022'}},
        {"endash", {W::Character, u'\u2013'}},
        {"emdash", {W::Character, u'\u2014'}},
        {"enspace", {W::Character, u'\u2002'}},
        {"emspace", {W::Character, u'\u2003'}},
        {"qmspace", {W::Character, u'\u2005'}},
    };
    // All underline styles become the one plain underline. emplace keeps an entry that already
    // exists, so a name listed above would not be changed here.
    for (std::string_view underline :
         {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth",
          "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",
          "ulwave"}) {
        table.emplace(underline, KivRtfWordInfo{W::Underline});
    }
    // Groups whose content is not part of the visible text. The data and class of an embedded
    // object are here, but its "result" is in the table above with a meaning of its own, so the
    // two can be treated differently.
    for (std::string_view skipped : {"stylesheet",
                                     "info",
                                     "pict",
                                     "header",
                                     "headerl",
                                     "headerr",
                                     "headerf",
                                     "footer",
                                     "footerl",
                                     "footerr",
                                     "footerf",
                                     "footnote",
                                     "annotation",
                                     "atnid",
                                     "atnauthor",
                                     "xe",
                                     "tc",
                                     "txe",
                                     "rxe",
                                     "bkmkstart",
                                     "bkmkend",
                                     "listtable",
                                     "revtbl",
                                     "listoverridetable",
                                     "rsidtbl",
                                     "generator",
                                     "filetbl",
                                     "themedata",
                                     "colorschememapping",
                                     "datastore",
                                     "latentstyles",
                                     "pgdsctbl",
                                     "xmlnstbl",
                                     "private",
                                     "shppict",
                                     "nonshppict",
                                     "ftnsep",
                                     "ftnsepc",
                                     "ftncn",
                                     "aftnsep",
                                     "aftnsepc",
                                     "aftncn",
                                     "objdata",
                                     "objclass",
                                     "fldtype"}) {
        table.emplace(skipped, KivRtfWordInfo{W::SkippedDestination});
    }
    return table;
}

}  // namespace

// `name` is the bare word, in the exact case and without backslash or number: "fs" is found, while
// "fs24" gives Unknown.
KivRtfWordInfo kivRtfLookupWord(std::string_view name) {
    static const Table table = makeTable();
    // find adds nothing for an unknown name, so the shared table stays as built whatever a
    // document contains.
    const auto found = table.find(name);
    return found == table.end() ? KivRtfWordInfo{} : found->second;
}
