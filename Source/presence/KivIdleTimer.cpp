/*
 * Polls the idle source once a second and flips between active and idle, emitting a signal only
 * when the state changes.
 */
#include "KivIdleTimer.h"

#include "KivMainThread.h"

#include <utility>

namespace {
// Input within about the last second ends an idle period.
constexpr std::chrono::milliseconds kActiveWithin(1999);
}  // namespace

KivIdleTimer::KivIdleTimer(std::chrono::milliseconds threshold, IdleSource source, QObject* parent)
    : QObject(parent),
      threshold_(std::chrono::duration_cast<std::chrono::seconds>(threshold)),
      source_(std::move(source)) {
    ticks_.setInterval(std::chrono::seconds(1));
    connect(&ticks_, &QTimer::timeout, this, &KivIdleTimer::check);
    ticks_.start();
}

void KivIdleTimer::invalidate() {
    ticks_.stop();
}

void KivIdleTimer::check() {
    assertMainThread();
    if (!source_) return;
    const auto idleFor = source_();
    // With a threshold of five minutes, a reading of 300000 ms begins the idle period; after that
    // 2000 ms still counts as idle and 1999 ms ends it.
    if (idle_) {
        if (idleFor <= kActiveWithin) {
            idle_ = false;
            emit timerFinishedIdling();
        }
    } else if (threshold_.count() > 0 && idleFor >= threshold_) {
        idle_ = true;
        emit timerBeginsIdling();
    }
}
