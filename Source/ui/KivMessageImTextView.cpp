/*
 * Sorts key presses into send requests and ordinary editing, and filters what is pasted. With
 * double-Return sending, a first Return is held back: enterPressed_ and the timer run together
 * until a second Return sends or the timeout turns the held key into a line break.
 */
#include "KivMessageImTextView.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "KivTextTransforms.h"

KivMessageImTextView::KivMessageImTextView(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(true);
    timerDoubleEnter_.setSingleShot(true);
    timerDoubleEnter_.setInterval(kDoubleEnterWait);
    connect(&timerDoubleEnter_, &QTimer::timeout, this,
            &KivMessageImTextView::doubleEnterWaitTimeout);
}

void KivMessageImTextView::keyPressEvent(QKeyEvent* event) {
    // Keypad Enter carries the keypad modifier; removing it lets that key count as a plain Return.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_S && mods == Qt::AltModifier && options_.msUseCommandSToSend) {
        emit sendRequested();
        return;
    }
    if (isReturn && mods == Qt::ControlModifier && options_.msUseCommandEnterToSend) {
        emit sendRequested();
        return;
    }
    if (isReturn && enterPressed_ && mods != Qt::NoModifier) return;  // swallowed while held
    if (isReturn && mods == Qt::NoModifier) {
        if (options_.msUseEnterToSend) {
            emit sendRequested();
            return;
        }
        if (options_.msUseEnterEnterToSend) {
            // Returns at 0 and 200 ms send, and no line break is inserted. At 0 and 400 ms the
            // first becomes a line break at 300 ms and the second starts a new wait.
            if (enterPressed_) {
                enterPressed_ = false;
                timerDoubleEnter_.stop();
                emit sendRequested();
            } else {
                enterPressed_ = true;
                timerDoubleEnter_.start();
            }
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void KivMessageImTextView::doubleEnterWaitTimeout() {
    enterPressed_ = false;
    textCursor().insertText(QStringLiteral("\n"));
}

bool KivMessageImTextView::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText() || source->hasHtml();
}

void KivMessageImTextView::insertFromMimeData(const QMimeData* source) {
    // Pasted text takes the typing style: the style in use is kept and put
    // back afterwards. Rich text keeps its characters, formats and safe
    // links; pictures and other objects never come in.
    const QTextCharFormat typing = currentCharFormat();
    QTextCursor cursor = textCursor();
    // HTML wins when both forms are offered. It is cleaned in a temporary document, so removed
    // content never enters the input.
    if (source->hasHtml()) {
        QTextDocument pasted;
        pasted.setHtml(source->html());
        KivTextTransforms::removeForeignContent(&pasted);
        cursor.insertFragment(QTextDocumentFragment(&pasted));
    } else if (source->hasText()) {
        cursor.insertText(source->text(), typing);
    }
    setTextCursor(cursor);
    // This must follow setTextCursor(), since moving the cursor takes over the format of the text
    // there.
    setCurrentCharFormat(typing);
}

void KivMessageImTextView::changeColorManually(const QColor& color) {
    // An invalid colour, such as a cancelled QColorDialog returns, is dropped.
    if (color.isValid()) emit colorChosen(color, changeBackgroundColor_);
}
