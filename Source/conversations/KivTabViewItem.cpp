/*
 * Switches a tab between its lasting status image and a temporary, blinking event image.
 */
#include "KivTabViewItem.h"

#include <algorithm>

void KivTabViewItem::setTitle(const QString& title, int titleWidth) {
    title_ = title;
    // The title's share is capped, so a long title cannot widen the tab without limit.
    minWidth_ = kLabelMargin + std::min(titleWidth, kMaxTitleWidth) + 5 + kCloseButtonWidth;
}

void KivTabViewItem::setStatusImage(const QString& image) {
    statusImage_ = image;
}

QString KivTabViewItem::shownImage() const {
    if (!animating_) return statusImage_;
    // The status image stays stored during the animation, so stopping brings it back at once.
    return blinkHidden_ ? QString() : eventImage_;
}

void KivTabViewItem::animateOnMessage(bool wakeup) {
    eventImage_ = wakeup ? QStringLiteral("wakeup_d") : QStringLiteral("message");
    animating_ = true;
    // The blink starts with the image visible.
    blinkHidden_ = false;
}

void KivTabViewItem::stopAnimationOnMessage() {
    animating_ = false;
    blinkHidden_ = false;
    eventImage_.clear();
}
