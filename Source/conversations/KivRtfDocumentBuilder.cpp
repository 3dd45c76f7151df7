/*
 * Collects text in pending_ while the attributes stay the same and inserts it with one format when
 * they change, a paragraph ends or finish is called. The room left is charged when text is
 * accepted, not when it is inserted. The edit block opened in the constructor is closed by finish,
 * so that call must come last.
 */
#include "KivRtfDocumentBuilder.h"

#include <QTextDocument>

namespace {

// An index outside the table gives an invalid colour, which charFormat leaves unset: with 3
// colours, index 3 has no effect.
QColor tableColour(const QList<QColor>& colours, int index) {
    return index >= 0 && index < colours.size() ? colours[index] : QColor();
}

}  // namespace

// The tables are kept by reference and read at each flush, so they must outlive the builder.
KivRtfDocumentBuilder::KivRtfDocumentBuilder(QTextDocument* document, const KivRtfTables& tables,
                                             qsizetype maxLength)
    : tables_(tables), cursor_(document), room_(maxLength) {
    // One edit block for the whole document: inserting run by run outside one
    // costs time that grows with the square of the number of runs.
    cursor_.beginEditBlock();
}

void KivRtfDocumentBuilder::appendText(QStringView text, const KivRtfCharState& state) {
    if (text.isEmpty()) return;
    // The held text belongs to the old attributes and must go out before pendingState_ is
    // replaced.
    if (!(state == pendingState_) && !pending_.isEmpty()) flush();
    pendingState_ = state;
    qsizetype length = text.size();
    if (!reserve(length)) return;
    pending_.append(text.first(length));
}

void KivRtfDocumentBuilder::appendParagraph(const KivRtfCharState& state) {
    qsizetype length = 1;
    // A break costs one character; with no room left it is dropped.
    if (!reserve(length)) return;
    flush();
    cursor_.insertBlock(QTextBlockFormat(), charFormat(state));
}

void KivRtfDocumentBuilder::finish() {
    flush();
    cursor_.endEditBlock();
}

void KivRtfDocumentBuilder::flush() {
    if (pending_.isEmpty()) return;
    cursor_.insertText(pending_, charFormat(pendingState_));
    pending_.clear();
}

// Cuts length down to the room left; false when nothing fits.
bool KivRtfDocumentBuilder::reserve(qsizetype& length) {
    // With 10 characters of room, a text of 12 is cut to 10 and full_ is set; a text of exactly 10
    // fits without setting it.
    if (length > room_) {
        length = room_;
        full_ = true;
    }
    room_ -= length;
    return length > 0;
}

QTextCharFormat KivRtfDocumentBuilder::charFormat(const KivRtfCharState& state) const {
    QTextCharFormat format;
    const auto font = tables_.fonts.constFind(state.font);
    if (font != tables_.fonts.cend() && !font->family.isEmpty()) {
        format.setFontFamilies(QStringList{font->family});
    }
    // RTF counts in half-points: 24 gives 12 points.
    format.setFontPointSize(state.halfPoints / 2.0);
    if (state.bold) format.setFontWeight(QFont::Bold);
    if (state.italic) format.setFontItalic(true);
    if (state.underline) format.setFontUnderline(true);
    if (state.strike) format.setFontStrikeOut(true);
    const QColor foreground = tableColour(tables_.colours, state.foreground);
    if (foreground.isValid()) format.setForeground(foreground);
    const QColor background = tableColour(tables_.colours, state.background);
    if (background.isValid()) format.setBackground(background);
    if (!state.href.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(state.href);
    }
    return format;
}
