/*
 * Handles two kinds of window through the same calls: a shared one, where the tab strip holds the
 * conversations and its selection decides which is in use, and a separate one with a single
 * content pointer. Conversations are put in by setContent, which also links their signals to the
 * window; closing undoes those links before contentClosed tells the owner. Wake-ups arrive as
 * signals and end in alarmActivate, which takes the mark kept by the conversation. The tab strip
 * exists only in the shared window, so code that uses it must first know which kind it is in.
 */
#include "KivMessageWindowController.h"

#include "KivContactData.h"
#include "KivMainThread.h"
#include "KivMessageWindowContentController.h"
#include "KivSettings.h"

namespace {

const char* const kShowTabsConfirmDialog = "showTabsConfirmDialog";

}  // namespace

const QString& KivMessageWindowController::phoneContactTitle() {
    static const QString title = QStringLiteral("Телефонный контакт");
    return title;
}

KivMessageWindowController::KivMessageWindowController(bool shared, QObject* parent)
    : QObject(parent), shared_(shared) {
    if (!shared_) return;
    tabView_ = std::make_unique<KivTabView>();
    // The chosen content is unhidden before alarmActivate runs, because that call ignores a hidden
    // conversation and would leave its wake-up pending.
    connect(tabView_.get(), &KivTabView::selectionChanged, this, [this](KivTabViewItem* item) {
        for (KivTabViewItem* other : tabView_->items()) other->content().setHidden(other != item);
        emit contentShown(&item->content());
        emit captionChanged(caption());
        alarmActivate();
    });
}

KivMessageWindowController::~KivMessageWindowController() = default;

KivMessageWindowContentController* KivMessageWindowController::content() const {
    if (!shared_) return content_;
    KivTabViewItem* selected = tabView_->selectedItem();
    return selected ? &selected->content() : nullptr;
}

void KivMessageWindowController::setContent(KivMessageWindowContentController* content,
                                            int titleWidth) {
    assertMainThread();
    if (!shared_) {
        // Setting the same conversation again must stop here, or watch would link its signals
        // twice.
        if (content_ == content) return;
        if (content_) content_->setHidden(true);
        content_ = content;
        if (content_) {
            content_->setHidden(false);
            watch(*content_);
            emit contentShown(content_);
        }
        emit captionChanged(caption());
        return;
    }
    if (!content) return;
    // A null result means no new tab was made, so the signals are not linked again; a second watch
    // would handle each of them twice.
    if (KivTabViewItem* added = tabView_->addItem(*content, content->title(), titleWidth)) {
        watch(*content);
        if (added->state() != KivTabViewItem::Active) {
            // Kept hidden until the selection handler from the constructor shows it.
            content->setHidden(true);
            tabView_->itemSelected(added);
        }
    }
}

void KivMessageWindowController::watch(KivMessageWindowContentController& content) {
    connect(&content, &KivMessageWindowContentController::wakeupBlinkWanted, this,
            [this, &content] {
                if (!shared_) return;
                if (KivTabViewItem* item = tabView_->itemWithContent(content)) {
                    item->animateOnMessage(true);
                    emit tabView_->changed();
                }
            });
    connect(&content, &KivMessageWindowContentController::alarmWanted, this,
            [this] { alarmActivate(); });
    connect(&content, &KivMessageWindowContentController::closeWanted, this,
            [this, &content] { contentNeedToBeClosed(content); });
}

void KivMessageWindowController::selectTabWithContent(
    const KivMessageWindowContentController& content) {
    if (!shared_) return;
    tabView_->itemSelected(tabView_->itemWithContent(content));
}

void KivMessageWindowController::buttonClosePressed(KivTabViewItem* item) {
    assertMainThread();
    // Also stops an item that is not in this strip, so a repeated close does nothing.
    if (!shared_ || tabView_->indexOf(item) < 0) return;
    // Taken before removeItem, after which `item` must not be used.
    KivMessageWindowContentController& content = item->content();
    tabView_->removeItem(item);
    // Cut before the content is reset, so nothing it emits from here on comes back to this window.
    disconnect(&content, nullptr, this, nullptr);
    content.setHidden(true);
    content.setImWindowText(QString());
    content.setMulticast(false);
    emit contentClosed(&content);
    // This is also reached from closeAllTabs, so closeWanted can be emitted while
    // windowShouldClose is still running.
    if (tabView_->count() == 0) emit closeWanted();
    emit captionChanged(caption());
}

void KivMessageWindowController::contentNeedToBeClosed(KivMessageWindowContentController& content) {
    if (shared_) {
        buttonClosePressed(tabView_->itemWithContent(content));
    } else if (&content == content_) {
        emit closeWanted();
    }
}

void KivMessageWindowController::closeAllTabs() {
    while (tabView_->count() > 0) buttonClosePressed(tabView_->items().front());
}

bool KivMessageWindowController::windowShouldClose(const CloseQuestion& ask,
                                                   KivSettings* accountData, bool accountHasEmail) {
    assertMainThread();
    if (!shared_) {
        if (content_) {
            KivMessageWindowContentController* closing = content_;
            closing->setImWindowText(QString());
            // Cleared before contentClosed goes out, so a receiver that calls content() already
            // finds none.
            content_ = nullptr;
            disconnect(closing, nullptr, this, nullptr);
            closing->setHidden(true);
            emit contentClosed(closing);
        }
        return true;
    }
    if (tabView_->count() > 1) {
        // A stored "N" silences the question only for an account with an email; otherwise it is
        // asked each time.
        const bool quiet = accountHasEmail && accountData &&
                           accountData->get(kShowTabsConfirmDialog, QStringLiteral("Y")) == u"N";
        if (!quiet) {
            // Three answers are possible: null keeps the window open, false closes it, true closes
            // it and stores "N". Without an `ask` function the window closes and nothing is
            // stored.
            const std::optional<bool> neverAgain = ask ? ask() : std::optional<bool>(false);
            if (!neverAgain) return false;
            if (*neverAgain && accountData) {
                accountData->set(kShowTabsConfirmDialog, QStringLiteral("N"));
                accountData->flush();
            }
        }
    }
    closeAllTabs();
    return true;
}

QString KivMessageWindowController::caption() const {
    const KivMessageWindowContentController* shown = content();
    if (!shown) return {};
    const KivContactData& contact = shown->contactData();
    const QString status = contact.email().isEmpty() ? phoneContactTitle()
                           : statusTitle_            ? statusTitle_(contact)
                                                     : QString();
    // Both values go in with one call, so a "%2" inside an alias stays plain text and is not
    // replaced by the status.
    return QStringLiteral("%1 - %2").arg(contact.alias(), status);
}

// Counts the open panels. With a width of 200, two shows give 200 and 0, and two hides then give 0
// and -200. A hide with no panel open changes nothing.
int KivMessageWindowController::showMulticastPanel(bool show, int width) {
    if (show) return ++multicastPanels_ == 1 ? width : 0;
    if (multicastPanels_ == 0) return 0;
    return --multicastPanels_ == 0 ? -width : 0;
}

bool KivMessageWindowController::alarmActivate() {
    KivMessageWindowContentController* shown = content();
    // takeBuzz comes last because it clears the mark: a hidden conversation has to keep its
    // wake-up for later.
    if (!shown || shown->isHidden() || !shown->takeBuzz()) return false;
    emit shakeWanted();
    return true;
}
