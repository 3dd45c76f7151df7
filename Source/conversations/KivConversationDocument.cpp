/*
 * Builds a chat transcript in one QTextDocument and keeps its smiley pictures moving. append
 * prepares the body, inserts header and body at the end and passes the start of the new part to
 * keepNewestSmileys, which records a cursor per picture and turns the oldest into text. The
 * cursors in smileys_ then drive the animation: updateAnimation decides whether the timer runs,
 * and advanceFrames swaps in the next images.
 */
#include "KivConversationDocument.h"

#include <QSet>
#include <QTextDocumentFragment>
#include <QTextFrame>

#include <algorithm>

#include "KivCalendarFormat.h"
#include "KivSmilePicture.h"
#include "KivSmilesSetController.h"
#include "KivTextTransforms.h"

KivConversationDocument::KivConversationDocument(const KivSmilesSetController& smiles,
                                                 QObject* parent)
    : QObject(parent), smiles_(smiles), document_(smiles) {
    // With undo on, the document would keep a history of each appended entry and replaced picture.
    document_.setUndoRedoEnabled(false);
    document_.setDefaultFont(baseFont());
    setBackground(Qt::white);
    animation_.setInterval(KivSmilePicture::kFrameMilliseconds);
    connect(&animation_, &QTimer::timeout, this, &KivConversationDocument::advanceFrames);
}

QFont KivConversationDocument::baseFont() {
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(12);
    return font;
}

QColor KivConversationDocument::captionColor(int direction) {
    switch (direction) {
        case Incoming:
            return QColor(Qt::red);
        case Outgoing:
            return QColor(Qt::blue);
        default:
            return QColor(0, 150, 0);
    }
}

// Calendar days count, not hours: at 00:01 an entry from 23:59 is shown with its date, while at
// 23:59 one from 00:01 the same day has the time alone.
QString KivConversationDocument::headerTime(const QDateTime& date, const QDateTime& now) {
    const bool earlierDay = date.toLocalTime().date() < now.toLocalTime().date();
    return kivFormatCalendarDate(
        earlierDay ? QStringLiteral("%d.%m.%y %H:%M") : QStringLiteral("%H:%M"), date);
}

// background_ already starts as white, so comparing colours alone would drop the constructor's
// call; the test for an empty document lets it through and formats the frame.
void KivConversationDocument::setBackground(const QColor& color) {
    // A frame format change lays the whole document out again: only on a change.
    if (!color.isValid() || (color == background_ && !document_.isEmpty())) return;
    background_ = color;
    QTextFrameFormat frame = document_.rootFrame()->frameFormat();
    frame.setBackground(color);
    document_.rootFrame()->setFrameFormat(frame);
    emit backgroundChanged(color);
}

void KivConversationDocument::append(int direction, const QString& caption, QTextDocument& body,
                                     const QDateTime& date, bool graphicSmileys) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime when = date.isValid() ? date : now;

    KivTextTransforms::collectHyperlinksInMessage(&body);
    KivTextTransforms::replaceTagWithSmiles(&body, !graphicSmileys, smiles_);

    QTextCursor cursor(&document_);
    cursor.movePosition(QTextCursor::End);
    const bool first = document_.isEmpty();
    if (!first) cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // Only text from here on is searched for pictures, so those of earlier entries are not
    // recorded twice.
    const int start = cursor.position();

    QTextCharFormat header;
    header.setFont(baseFont());
    header.setForeground(captionColor(direction));
    const QString title = caption.isEmpty()
                              ? QStringLiteral("(%1):").arg(headerTime(when, now))
                              : QStringLiteral("%1 (%2):").arg(caption, headerTime(when, now));
    cursor.insertText(title, header);
    QTextCharFormat plain;
    plain.setFont(baseFont());
    plain.setForeground(QColor(Qt::black));
    cursor.insertBlock(QTextBlockFormat(), plain);
    cursor.insertFragment(QTextDocumentFragment(&body));
    // Entries are separated by one empty line.
    if (!body.toPlainText().endsWith(u'\n')) cursor.insertBlock(QTextBlockFormat(), plain);

    keepNewestSmileys(start);
    emit entryAppended();
}

// With 18 cursors held and 5 pictures added there are 23, so the 3 oldest become text and 20
// remain.
void KivConversationDocument::keepNewestSmileys(int insertedFrom) {
    for (int position : KivTextTransforms::smilePositions(document_, insertedFrom)) {
        QTextCursor at(&document_);
        at.setPosition(position);
        smileys_.push_back(at);
    }
    while (smileys_.size() > size_t(kMaxSmileys)) {
        KivTextTransforms::replaceSmileAt(&document_, smileys_.front().position(), false, smiles_);
        smileys_.pop_front();
    }
    updateAnimation();
}

void KivConversationDocument::setAnimationEnabled(bool enabled) {
    animationEnabled_ = enabled;
    updateAnimation();
}

const KivSmile* KivConversationDocument::animatedSmileAt(const QTextCursor& at) const {
    QTextCursor picture(at);
    // charFormat describes the character before the cursor, so the copy steps over the picture to
    // read its format.
    picture.setPosition(at.position() + 1);
    const KivSmile* smile =
        smiles_.getSmileWithImageName(picture.charFormat().toImageFormat().name());
    return smile && KivSmilePicture::frameCount(*smile) > 1 ? smile : nullptr;
}

void KivConversationDocument::updateAnimation() {
    const bool animated =
        std::any_of(smileys_.begin(), smileys_.end(),
                    [this](const QTextCursor& at) { return animatedSmileAt(at); });
    if (animated && animationEnabled_) {
        // Calling start() on a running timer begins its interval again, so entries arriving
        // quickly would hold back the next frame.
        if (!animation_.isActive()) animation_.start();
    } else {
        animation_.stop();
    }
}

void KivConversationDocument::advanceFrames() {
    ++frame_;
    // Copies of one smiley share a single image resource, so it is replaced once per tick, and
    // frame_ is common to all smileys.
    QSet<const KivSmile*> done;
    for (const QTextCursor& at : smileys_) {
        const KivSmile* smile = animatedSmileAt(at);
        if (!smile || done.contains(smile)) continue;
        done.insert(smile);
        document_.addResource(QTextDocument::ImageResource, QUrl(smile->imageFileName()),
                              KivSmilePicture::frame(*smile, frame_));
    }
    emit framesAdvanced();
}
