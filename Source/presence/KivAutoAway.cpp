/*
 * Turns the idle timer's two signals into goToAway(true) and goToAway(false) calls on the status
 * menu, for as long as the common options ask for it.
 */
#include "KivAutoAway.h"

#include "KivStatusMenuController.h"

#include <utility>

KivAutoAway::KivAutoAway(KivStatusMenuController& statusMenu, KivIdleTimer::IdleSource source,
                         QObject* parent)
    : QObject(parent), statusMenu_(statusMenu), source_(std::move(source)) {}

void KivAutoAway::applyCommonSettings(const KivCommonSettings& settings) {
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (!settings.awayWhenIdle || settings.idleTime == 0) return;
    // source_ is copied, not moved, because a later change of the options builds another timer
    // from it.
    timer_ = std::make_unique<KivIdleTimer>(std::chrono::minutes(settings.idleTime), source_);
    connect(timer_.get(), &KivIdleTimer::timerBeginsIdling, this,
            [this] { statusMenu_.goToAway(true); });
    connect(timer_.get(), &KivIdleTimer::timerFinishedIdling, this,
            [this] { statusMenu_.goToAway(false); });
}
