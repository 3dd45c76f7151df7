/*
 * Writes a document as RTF in two passes over its text runs. The first builds one style per
 * character format and fills the font and colour tables on the way; the second writes the header
 * with those tables and then the runs. The tables must be complete before the header goes out,
 * because styles refer to fonts and colours by number. Neighbouring runs with the same link share
 * one field. A fragment is first inserted into a temporary document and then takes the same path.
 */
#include "KivRtfWriter.h"

#include "KivCodePage.h"
#include "KivRtfLink.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// Used when the document's default font has no point size, as with a font sized in pixels.
constexpr double kFallbackPointSize = 12.0;

void appendNumber(QByteArray& out, int value) {
    out.append(QByteArray::number(value));
}

void appendWord(QByteArray& out, const char* word, int value) {
    out.append(word);
    appendNumber(out, value);
}

// Text in RTF: ASCII as it is, other characters as a CP1251 byte where that
// code page has them, else as \uN with '?' for readers without Unicode.
void appendText(QByteArray& out, QStringView text) {
    static const char hex[] = "0123456789abcdef";
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out.append('\\').append(char(c));
        } else if (c >= 0x20 && c < 0x7F) {
            out.append(char(c));
        } else if (c == u'\t') {
            // The space ends the control word; without it a following letter would be read as part
            // of the name.
            out.append("\\tab ");
        } else if (c == 0x2028) {
            out.append("\\line ");
        } else if (c < 0x20 || c == 0x7F || c == 0xFFFC) {
            continue;  // controls and picture placeholders carry no text
        } else if (const int byte = kivEncodeCp1251(c); byte >= 0) {
            out.append("\\'").append(hex[byte >> 4]).append(hex[byte & 0xF]);
        } else {
            appendWord(out, "\\u", static_cast<int16_t>(c));
            out.append('?');
        }
    }
}

QString formatFamily(const QTextCharFormat& format, const QString& fallback) {
    const QString family = format.fontFamilies().toStringList().value(0);
    return family.isEmpty() ? fallback : family;
}

QColor brushColour(const QBrush& brush) {
    // A brush that is not set still reports a colour, so its style has to be asked first.
    return brush.style() == Qt::NoBrush ? QColor() : brush.color();
}

// Calls visit for each run of text in block; pictures are passed over.
template <typename Visit>
void forEachTextRun(const QTextBlock& block, Visit visit) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.isValid() && !fragment.charFormat().isImageFormat()) visit(fragment);
    }
}

// How one character format is written: the control words opening its run
// group and the link it belongs to.
struct RunStyle {
    // Starts with the brace of the run's group; writeBlock() adds the closing one after the text.
    QByteArray opening;
    QString href;
};

// Serves one document and one call of write(), which appends to out_ without clearing it.
class Writer {
  public:
    explicit Writer(const QTextDocument& document);
    QByteArray write();

  private:
    void collectStyles();
    RunStyle makeStyle(const QTextCharFormat& format);
    int fontIndex(const QString& family);
    int colourIndex(const QColor& colour);
    void writeHeader();
    void writeBlock(const QTextBlock& block);
    void openLink(const QString& href);
    void closeLink();

    // Held by reference, so the document must outlive the writer.
    const QTextDocument& document_;
    const QString defaultFamily_;
    const double defaultPointSize_;
    QStringList fonts_;
    QHash<QString, int> fontIndex_;
    QList<QRgb> colours_;
    QHash<QRgb, int> colourIndex_;
    QHash<int, RunStyle> styles_;  // by the document's character format index
    QString openHref_;
    QByteArray out_;
};

Writer::Writer(const QTextDocument& document)
    : document_(document),
      defaultFamily_(document.defaultFont().family()),
      defaultPointSize_(document.defaultFont().pointSizeF() > 0
                            ? document.defaultFont().pointSizeF()
                            : kFallbackPointSize) {}

QByteArray Writer::write() {
    // Has to come before the styles are collected, so that the default family gets number 0, which
    // \deff0 in the header names.
    fontIndex(defaultFamily_);  // font 0, the default
    collectStyles();
    out_.reserve(256 + document_.characterCount() * 2);
    writeHeader();
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
        // \par separates blocks and does not end them, so no empty paragraph appears after the
        // last one.
        if (block != document_.begin()) out_.append("\\par\n");
        writeBlock(block);
    }
    out_.append("}\n");
    return out_;
}

// Builds the style of every character format in use, and with them the font
// and colour tables that the header lists before any text.
void Writer::collectStyles() {
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
        forEachTextRun(block, [this](const QTextFragment& fragment) {
            const int index = fragment.charFormatIndex();
            if (!styles_.contains(index)) styles_.insert(index, makeStyle(fragment.charFormat()));
        });
    }
}

RunStyle Writer::makeStyle(const QTextCharFormat& format) {
    RunStyle style;
    QByteArray& out = style.opening;
    appendWord(out, "{\\f", fontIndex(formatFamily(format, defaultFamily_)));
    const double points = format.fontPointSize() > 0 ? format.fontPointSize() : defaultPointSize_;
    // RTF counts in half-points: 10.5 points become \fs21. For 12 points, bold, in the default
    // font and without colours, the finished opening is `{\f0\fs24\b `.
    appendWord(out, "\\fs", std::max(2, qRound(points * 2)));
    if (format.fontWeight() >= QFont::DemiBold) out.append("\\b");
    if (format.fontItalic()) out.append("\\i");
    if (format.fontUnderline()) out.append("\\ul");
    if (format.fontStrikeOut()) out.append("\\strike");
    if (const int fg = colourIndex(brushColour(format.foreground())); fg > 0) {
        appendWord(out, "\\cf", fg);
    }
    if (const int bg = colourIndex(brushColour(format.background())); bg > 0) {
        appendWord(out, "\\highlight", bg);
        appendWord(out, "\\cb", bg);
    }
    // Ends the last control word, so the run's text cannot run into it.
    out.append(' ');
    // A link with an unacceptable target gets an empty href, and its text is written without a
    // field.
    if (format.isAnchor()) style.href = kivSafeLinkTarget(format.anchorHref());
    return style;
}

int Writer::fontIndex(const QString& family) {
    const auto found = fontIndex_.constFind(family);
    if (found != fontIndex_.cend()) return *found;
    fonts_.append(family);
    return fontIndex_.insert(family, int(fonts_.size()) - 1).value();
}

// The colour's entry in the table (adding it), or 0, the empty entry, for none.
int Writer::colourIndex(const QColor& colour) {
    if (!colour.isValid()) return 0;
    // rgb() leaves out transparency, so colours that differ only in alpha share one entry.
    const QRgb rgb = colour.rgb();
    const auto found = colourIndex_.constFind(rgb);
    if (found != colourIndex_.cend()) return *found;
    colours_.append(rgb);
    // The size after appending is the number wanted: the first colour gets 1, because entry 0 is
    // the empty one.
    return colourIndex_.insert(rgb, int(colours_.size())).value();
}

void Writer::writeHeader() {
    // The code page named here is the one appendText() uses for its \'hh bytes, so the two must be
    // changed together.
    out_.append("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl");
    for (int i = 0; i < fonts_.size(); ++i) {
        appendWord(out_, "{\\f", i);
        out_.append("\\fnil\\fcharset204 ");
        QString name = fonts_[i];
        // A semicolon in the name would end the font entry early.
        appendText(out_, name.remove(u';'));
        out_.append(";}");
    }
    // The lone semicolon is the empty entry 0 and makes the numbers from colourIndex() fit the
    // table.
    out_.append("}\n{\\colortbl ;");
    for (const QRgb rgb : colours_) {
        appendWord(out_, "\\red", qRed(rgb));
        appendWord(out_, "\\green", qGreen(rgb));
        appendWord(out_, "\\blue", qBlue(rgb));
        out_.append(';');
    }
    out_.append("}\n\\viewkind4\\uc1\\pard ");
}

void Writer::writeBlock(const QTextBlock& block) {
    forEachTextRun(block, [this](const QTextFragment& fragment) {
        // The style is already there, because collectStyles() visited the same runs through the
        // same filter.
        const RunStyle& style = styles_[fragment.charFormatIndex()];
        // The field is switched before the run's brace is written, so it encloses whole run
        // groups. A link with one bold word in it stays a single field.
        if (style.href != openHref_) {
            closeLink();
            openLink(style.href);
        }
        out_.append(style.opening);
        appendText(out_, fragment.text());
        out_.append('}');
    });
    // A field ends with its block at the latest, so the \par between blocks stays outside it.
    closeLink();
}

void Writer::openLink(const QString& href) {
    openHref_ = href;
    if (href.isEmpty()) return;
    out_.append("{\\field{\\*\\fldinst{HYPERLINK \"");
    appendText(out_, href);
    // Leaves two groups open, the field and its result, which the two braces in closeLink() end.
    // No space is needed after the word, since the run that follows starts with a brace.
    out_.append("\"}}{\\fldrslt");
}

void Writer::closeLink() {
    if (!openHref_.isEmpty()) out_.append("}}");
    openHref_.clear();
}

}  // namespace

QByteArray KivRtfWriter::write(const QTextDocument& document) {
    return Writer(document).write();
}

QByteArray KivRtfWriter::write(const QTextDocumentFragment& fragment) {
    QTextDocument document;
    QTextCursor(&document).insertFragment(fragment);
    return write(document);
}
