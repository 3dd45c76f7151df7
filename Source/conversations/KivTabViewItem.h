// One tab of the shared message window: its conversation, title, state and
// width, the status picture it shows and whether it blinks.
#pragma once

#include <QString>

class KivMessageWindowContentController;

class KivTabViewItem {
  public:
    enum State { New = 0, Active = 1, Inactive = 2 };
    static constexpr int kDefaultWidth = 50;
    static constexpr int kMaxTitleWidth = 150;
    static constexpr int kLabelMargin = 12;
    static constexpr int kCloseButtonWidth = 14;

    explicit KivTabViewItem(KivMessageWindowContentController& content) : content_(&content) {}

    KivMessageWindowContentController& content() const { return *content_; }
    const QString& title() const { return title_; }
    // `titleWidth`: the title's width as drawn; the tab is as wide as its
    // label margin, the title (at most 150), a gap and the close button.
    void setTitle(const QString& title, int titleWidth);
    int minWidth() const { return minWidth_; }
    State state() const { return state_; }
    void setState(State state) { state_ = state; }

    // The picture shown: the status one, or while blinking the event's
    // (shown or hidden in turn).
    const QString& statusImage() const { return statusImage_; }
    void setStatusImage(const QString& image);
    QString shownImage() const;
    bool animationInProgress() const { return animating_; }
    // Starts blinking with the wake-up picture (`wakeup`) or the message one.
    void animateOnMessage(bool wakeup);
    // One blink step: the picture is shown or hidden.
    void animateUserStatusOnMessage() { blinkHidden_ = animating_ && !blinkHidden_; }
    void stopAnimationOnMessage();

    // Listed in the overflow menu rather than shown on the strip.
    bool hidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

  private:
    KivMessageWindowContentController* content_;
    QString title_;
    int minWidth_ = kDefaultWidth;
    State state_ = New;
    QString statusImage_;
    QString eventImage_;
    bool animating_ = false;
    bool blinkHidden_ = false;
    bool hidden_ = false;
};
