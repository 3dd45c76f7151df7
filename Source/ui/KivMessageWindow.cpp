/*
 * Shows conversations as pages of a stack and leaves the decisions to the controller, whose
 * signals choose the page, drop it, set the caption, close the window or shake it. setContent()
 * makes a view the first time a conversation comes in and files it in views_; showContent() and
 * forget() look it up there, so the hash and the stack must change together. Closing first asks
 * the controller, and a shake runs on a timer until its steps are used up or the window closes.
 */
#include "KivMessageWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "KivCaptionView.h"
#include "KivConversationView.h"
#include "KivMessageImTextView.h"
#include "KivMessageWindowContentController.h"
#include "KivMessageWindowController.h"
#include "KivTabViewWidget.h"

namespace {

// Where a shake may not move the window itself, the contents move instead.
bool windowMovesAllowed() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

KivMessageWindow::KivMessageWindow(KivMessageWindowController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), pages_(new QStackedWidget) {
    // Closing only hides the window, so its connections and remaining views are still there when
    // it is shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(520, 440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    // Just one of strip_ and caption_ is made and the other stays null; later code tests these
    // pointers instead of asking shared() again.
    if (controller_.shared()) {
        strip_ = new KivTabViewWidget(controller_);
        top->addWidget(strip_, 1);
    } else {
        caption_ = new KivCaptionView;
        top->addWidget(caption_, 1);
    }
    historyAction_ = new QAction(this);
    historyAction_->setObjectName(QStringLiteral("history"));
    historyAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    addAction(historyAction_);
    connect(historyAction_, &QAction::triggered, this, [this] {
        if (KivMessageWindowContentController* content = controller_.content())
            emit historyRequested(content->contactData());
    });
    auto* historyButton = new QToolButton;
    historyButton->setDefaultAction(historyAction_);
    historyButton->setAutoRaise(true);
    top->addWidget(historyButton);
    layout->addLayout(top);
    layout->addWidget(pages_, 1);

    connect(&controller_, &KivMessageWindowController::contentShown, this,
            &KivMessageWindow::showContent);
    connect(&controller_, &KivMessageWindowController::contentClosed, this,
            &KivMessageWindow::forget);
    connect(&controller_, &KivMessageWindowController::captionChanged, this,
            [this](const QString& caption) {
                setWindowTitle(caption);
                if (caption_) caption_->setCaption(caption);
            });
    connect(&controller_, &KivMessageWindowController::closeWanted, this, &QWidget::close);
    connect(&controller_, &KivMessageWindowController::shakeWanted, this,
            &KivMessageWindow::startShake);
    shakeTimer_.setInterval(kShakeStep);
    connect(&shakeTimer_, &QTimer::timeout, this, &KivMessageWindow::shakeStep);
}

KivMessageWindow::~KivMessageWindow() = default;

void KivMessageWindow::setHistoryText(const QString& text) {
    historyAction_->setText(text);
    historyAction_->setToolTip(text);
}

KivConversationView* KivMessageWindow::viewOf(KivMessageWindowContentController& content) {
    return views_.value(&content);
}

void KivMessageWindow::setContent(KivMessageWindowContentController& content) {
    if (!views_.contains(&content)) {
        auto* view = new KivConversationView(content);
        views_.insert(&content, view);
        pages_->addWidget(view);
    }
    // A separate window has no strip to measure the title with, so it passes 0.
    const int width = strip_ ? strip_->titleWidth(content.title()) : 0;
    controller_.setContent(&content, width);
    showContent(controller_.content());
}

// A null or unknown conversation leaves the page as it was, but the title and caption are still
// refreshed.
void KivMessageWindow::showContent(KivMessageWindowContentController* content) {
    if (KivConversationView* view = content ? views_.value(content) : nullptr) {
        pages_->setCurrentWidget(view);
        view->input()->setFocus();
    }
    setWindowTitle(controller_.caption());
    if (caption_) caption_->setCaption(controller_.caption());
}

void KivMessageWindow::forget(KivMessageWindowContentController* content) {
    // take() yields null for a conversation without a view, so a second call does nothing.
    // removeWidget() does not delete the page; deleteLater() waits for the event loop, which lets
    // a close begun inside the view finish first.
    if (KivConversationView* view = views_.take(content)) {
        pages_->removeWidget(view);
        view->deleteLater();
    }
}

void KivMessageWindow::closeEvent(QCloseEvent* event) {
    if (!controller_.windowShouldClose(ask_, accountData_, accountHasEmail_)) {
        event->ignore();
        return;
    }
    shakeTimer_.stop();
    event->accept();
}

void KivMessageWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // ActivationChange comes both when the window gains and when it loses activation; the second
    // test keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) controller_.alarmActivate();
}

void KivMessageWindow::startShake() {
    raise();
    activateWindow();
    // A second request must not restart a running shake: shakeOrigin_ would be taken in mid-step
    // and the window would end up displaced.
    if (shakeTimer_.isActive()) return;
    shakeStep_ = 0;
    // The origin is in the coordinates of whichever widget moves, so this choice must match the
    // one in shakeStep().
    shakeOrigin_ = windowMovesAllowed() ? pos() : pages_->pos();
    shakeTimer_.start();
}

void KivMessageWindow::shakeStep() {
    // Right, down, left, up: ten turns of a small square, ending where it began.
    static const QPoint kMoves[] = {
        {kShakeDistance, 0}, {0, kShakeDistance}, {-kShakeDistance, 0}, {0, -kShakeDistance}};
    QWidget* moved = windowMovesAllowed() ? static_cast<QWidget*>(this) : pages_;
    moved->move(moved->pos() + kMoves[shakeStep_ % 4]);
    // At 20 ms a step, 40 steps last about 0.8 seconds. The final move to shakeOrigin_ undoes any
    // drift, for instance when a step was not carried out exactly.
    if (++shakeStep_ >= kShakeSteps) {
        shakeTimer_.stop();
        moved->move(shakeOrigin_);
    }
}
