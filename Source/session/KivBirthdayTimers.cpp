/*
 * Runs the birthday check from two independent timers that share the hooks. The 300-second tick
 * uses birthdayChecked_ to act once in the hour after midnight, while the repeat timer follows the
 * options as they were at its last refresh.
 */
#include "KivBirthdayTimers.h"

#include "KivMainThread.h"

using namespace std::chrono_literals;

KivBirthdayTimers::KivBirthdayTimers(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {
    timerNotifyBirthdays_.setInterval(300s);
    connect(&timerNotifyBirthdays_, &QTimer::timeout, this,
            &KivBirthdayTimers::birthdayReminderTimerFired);
    connect(&timerNotifyBirthdaysRepeat_, &QTimer::timeout, this,
            &KivBirthdayTimers::notifyBirthdayRepeatTimerFired);
}

void KivBirthdayTimers::start() {
    assertMainThread();
    timerNotifyBirthdays_.start();
    refreshNotifyBirthdaysRepeatTimer();
}

void KivBirthdayTimers::birthdayReminderTimerFired() {
    assertMainThread();
    if (!hooks_.options().birthday) return;
    const int hour = hooks_.now().time().hour();
    // The flag is cleared in the hour before midnight, so the first connected tick with hour 0
    // runs the check and later ticks of that hour do not. If the session is down at 0:02 but up at
    // 0:07, the later tick still does it.
    if (hour == 23) birthdayChecked_ = false;
    if (hour == 0 && !birthdayChecked_ && hooks_.connected()) {
        hooks_.checkForBirthdays();
        birthdayChecked_ = true;
    }
}

void KivBirthdayTimers::notifyBirthdayRepeatTimerFired() {
    assertMainThread();
    hooks_.checkForBirthdays();
}

void KivBirthdayTimers::refreshNotifyBirthdaysRepeatTimer() {
    assertMainThread();
    const KivBirthdayOptions options = hooks_.options();
    if (!options.birthday || !options.everyHours) {
        timerNotifyBirthdaysRepeat_.stop();
        return;
    }
    const int hours = options.hoursCount > 0 ? options.hoursCount : 6;
    const std::chrono::milliseconds interval = std::chrono::hours(hours);
    // Restarting a running timer would begin its wait again, so a refresh with an unchanged
    // interval leaves the time already elapsed intact.
    if (timerNotifyBirthdaysRepeat_.isActive() &&
        timerNotifyBirthdaysRepeat_.intervalAsDuration() == interval)
        return;
    timerNotifyBirthdaysRepeat_.start(interval);
}
