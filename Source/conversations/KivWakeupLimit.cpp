/*
 * Compares the given time with the last accepted wake-up, both in local time; a refusal leaves
 * last_ unchanged, so repeated tries do not prolong the wait.
 */
#include "KivWakeupLimit.h"

bool KivWakeupLimit::tryAt(const QDateTime& now) {
    if (last_.isValid()) {
        const QDateTime before = last_.toLocalTime();
        const QDateTime at = now.toLocalTime();
        const auto secondsInHour = [](const QTime& t) { return t.minute() * 60 + t.second(); };
        if (before.date() == at.date() && before.time().hour() == at.time().hour() &&
            secondsInHour(at.time()) - secondsInHour(before.time()) <= 59)
            return false;
    }
    last_ = now;
    return true;
}
