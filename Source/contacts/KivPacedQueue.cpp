/*
 * Passes queued entries to a callback one at a time on a repeating timer.
 */
#include "KivPacedQueue.h"

KivPacedQueue::KivPacedQueue(std::chrono::milliseconds period,
                             std::function<void(const QString&)> take, QObject* parent)
    : QObject(parent), take_(std::move(take)) {
    timer_.setInterval(period);
    connect(&timer_, &QTimer::timeout, this, &KivPacedQueue::tick);
}

void KivPacedQueue::append(const QString& email) {
    queue_.append(email);
    if (!timer_.isActive()) timer_.start();
}

void KivPacedQueue::clear() {
    queue_.clear();
    timer_.stop();
}

void KivPacedQueue::tick() {
    // The entry is taken off first and emptiness is checked again afterwards, since the callback
    // may append or clear.
    if (!queue_.isEmpty()) take_(queue_.takeFirst());
    if (queue_.isEmpty()) timer_.stop();
}
