/*
 * Turns a rich text document into a list of runs with plain, comparable attributes, and builds
 * documents from such pieces for tests. Attributes that a format leaves open are filled in from
 * the document's default font, so text that looks the same compares as equal however its format
 * was set. Reading goes paragraph by paragraph and fragment by fragment, and neighbours with equal
 * attributes are joined, because the way Qt happens to split the text should not matter.
 */
#include "RichTextRuns.h"

#include <QTextBlock>
#include <QTextCursor>

namespace {

// A brush that was never set still reports black as its colour. Returning an invalid colour keeps
// "no colour" apart from a real black.
QColor brushColour(const QBrush& brush) {
    return brush.style() == Qt::NoBrush ? QColor() : brush.color();
}

RichRun runOf(const QTextDocument& document, const QTextCharFormat& format, const QString& text) {
    RichRun run;
    run.text = text;
    run.family = format.fontFamilies().toStringList().value(0, document.defaultFont().family());
    // An unset size is reported as 0, which would otherwise differ from the same size set
    // explicitly.
    run.pointSize =
        format.fontPointSize() > 0 ? format.fontPointSize() : document.defaultFont().pointSizeF();
    // Anything from DemiBold (600) upwards counts as bold, so 600 and 700 give equal runs.
    run.bold = format.fontWeight() >= QFont::DemiBold;
    run.italic = format.fontItalic();
    run.underline = format.fontUnderline();
    run.strike = format.fontStrikeOut();
    run.foreground = brushColour(format.foreground());
    run.background = brushColour(format.background());
    run.href = format.isAnchor() ? format.anchorHref() : QString();
    return run;
}

QString colourName(const QColor& colour) {
    return colour.isValid() ? colour.name() : "none";
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const RichRun& run) {
    return os << '"' << run.text.toStdString() << "\" " << run.family.toStdString() << ' '
              << run.pointSize << "pt" << (run.bold ? " bold" : "") << (run.italic ? " italic" : "")
              << (run.underline ? " underline" : "") << (run.strike ? " strike" : "")
              << " fg=" << colourName(run.foreground).toStdString()
              << " bg=" << colourName(run.background).toStdString() << " href=\""
              << run.href.toStdString() << '"';
}

QString documentText(const QTextDocument& document) {
    QStringList paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // block.text() is used because toPlainText() would turn no-break spaces into ordinary ones
        // and line separators into "\n".
        paragraphs.append(block.text());
    }
    return paragraphs.join(u'\n');
}

std::vector<RichRun> documentRuns(const QTextDocument& document) {
    std::vector<RichRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The break has no family and a size of 0, so it cannot equal a run of real text.
        if (block != document.begin()) runs.push_back(RichRun{.text = "\n"});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            RichRun run = runOf(document, fragment.charFormat(), fragment.text());
            // After a break there is nothing to join with, so a paragraph always starts a run of
            // its own.
            RichRun* last = runs.empty() || runs.back().text == "\n" ? nullptr : &runs.back();
            if (last != nullptr) {
                // The texts are made equal in a copy first, so that the comparison decides on the
                // attributes alone.
                RichRun probe = *last;
                probe.text = run.text;
                if (probe == run) {
                    last->text += run.text;
                    continue;
                }
            }
            runs.push_back(run);
        }
    }
    return runs;
}

RichRun attributesAt(const QTextDocument& document, int position) {
    // QTextCursor takes only a non-const document; here it is just moved and read, so the document
    // is not changed.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(position + 1);
    return runOf(document, cursor.charFormat(), documentText(document).mid(position, 1));
}

void buildDocument(QTextDocument& document, const std::vector<TextRun>& runs) {
    document.clear();
    QTextCursor cursor(&document);
    for (const TextRun& run : runs) {
        const QStringList paragraphs = run.text.split(u'\n');
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            // The run's format is given to the new paragraph as well, so that a paragraph left
            // empty, as in "a\n\nb", still carries it.
            if (i > 0) cursor.insertBlock(QTextBlockFormat(), run.format);
            cursor.insertText(paragraphs[i], run.format);
        }
    }
}

// Both properties are needed: runOf reads the address only when the anchor flag is set.
QTextCharFormat linkFormat(const QString& href) {
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(href);
    return format;
}
