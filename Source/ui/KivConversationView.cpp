/*
 * Lays out a conversation above its input field and a status row, and ties these widgets to a
 * controller that supplies both text documents. User actions (sending, typing, clicking a link,
 * showing or hiding the pane) go to the controller as calls, while its signals and those of its
 * conversation document update the labels, the colours, the focus and the scroll position. The
 * constructor makes the connections first and then applies the current look once by hand.
 */
#include "KivConversationView.h"

#include <QCursor>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "KivMessageImTextView.h"
#include "KivMessageWindowContentController.h"
#include "KivRtfLink.h"

KivConversationView::KivConversationView(KivMessageWindowContentController& controller,
                                         QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      conversation_(new QTextBrowser),
      typing_(new QLabel(QStringLiteral("✎"))),
      status_(new QLabel),
      input_(new KivMessageImTextView) {
    // The text browser does not take ownership of a document set this way, so the controller's
    // documents must stay alive while they are shown.
    conversation_->setDocument(controller_.conversationDocument());
    // By default a text browser follows a clicked link itself and would replace the conversation
    // with the target. With this off, a click only emits anchorClicked, which openLink() handles.
    conversation_->setOpenLinks(false);
    conversation_->setOpenExternalLinks(false);
    conversation_->setFrameShape(QFrame::StyledPanel);
    input_->setDocument(controller_.inputDocument());

    typing_->setVisible(controller_.isTypingIndicatorShown());
    status_->setText(controller_.statusLine());
    // Without this the label would guess the format, and a status text that looks like markup
    // would be rendered instead of shown as written.
    status_->setTextFormat(Qt::PlainText);

    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(4, 0, 4, 0);
    statusRow->addWidget(typing_);
    statusRow->addWidget(status_, 1);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(conversation_);
    splitter->addWidget(input_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter, 1);
    layout->addLayout(statusRow);

    connect(conversation_, &QTextBrowser::anchorClicked, this, &KivConversationView::openLink);
    connect(input_, &KivMessageImTextView::sendRequested, &controller_,
            &KivMessageWindowContentController::buttonSendPressed);
    connect(&controller_, &KivMessageWindowContentController::statusLineChanged, status_,
            &QLabel::setText);
    connect(&controller_, &KivMessageWindowContentController::typingIndicatorChanged, typing_,
            &QLabel::setVisible);
    connect(&controller_, &KivMessageWindowContentController::inputFormattingChanged, this,
            &KivConversationView::applyInputLook);
    connect(&controller_, &KivMessageWindowContentController::inputFocusWanted, input_,
            [this] { input_->setFocus(); });
    connect(&controller_.conversation(), &KivConversationDocument::backgroundChanged, this,
            &KivConversationView::setConversationBackground);
    connect(&controller_.conversation(), &KivConversationDocument::entryAppended, this,
            &KivConversationView::scrollToEnd);
    // Only a repaint is needed here, and it must go to the viewport, because a scroll area's
    // content is painted there and not on the outer widget.
    connect(&controller_.conversation(), &KivConversationDocument::framesAdvanced,
            conversation_->viewport(), qOverload<>(&QWidget::update));
    connect(input_, &QTextEdit::textChanged, &controller_,
            &KivMessageWindowContentController::textDidChange);
    // The signals report later changes only, so the values that hold now are applied here.
    setConversationBackground(controller_.conversationBackground());
    applyInputLook();
}

void KivConversationView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    controller_.setHidden(false);
}

void KivConversationView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    controller_.setHidden(true);
}

void KivConversationView::applyInputLook() {
    input_->setCurrentCharFormat(controller_.typingAttributes());
    QPalette palette = input_->palette();
    // Base is the palette role that a text edit fills its background with.
    palette.setColor(QPalette::Base, controller_.inputBackground());
    input_->setPalette(palette);
}

void KivConversationView::setConversationBackground(const QColor& color) {
    QPalette palette = conversation_->palette();
    palette.setColor(QPalette::Base, color);
    conversation_->setPalette(palette);
}

void KivConversationView::openLink(const QUrl& url) {
    // The conversation's own links (resend) are known by the text under the
    // pointer, never by what the link says.
    const QPoint at = conversation_->viewport()->mapFromGlobal(QCursor::pos());
    // The controller gets a position in the document. If it returns true, the click has been dealt
    // with and nothing is opened outside.
    if (controller_.clickedOnLink(conversation_->cursorForPosition(at).position())) return;
    // Only web, file-transfer and mail addresses open, whatever the text held.
    const QString target = kivSafeLinkTarget(url.toString(QUrl::FullyEncoded));
    // An empty target means that the address was refused, and the click then has no effect.
    if (!target.isEmpty()) QDesktopServices::openUrl(QUrl(target, QUrl::StrictMode));
}

void KivConversationView::scrollToEnd() {
    conversation_->verticalScrollBar()->setValue(conversation_->verticalScrollBar()->maximum());
}
