/*
 * A flag under a mutex that threads can wait on for a limited time; opening it wakes them all.
 */
#include "KivEventGate.h"

void KivEventGate::close() {
    std::lock_guard lock(mutex_);
    open_ = false;
}

void KivEventGate::open() {
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    opened_.notify_all();
}

bool KivEventGate::waitOpen(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return opened_.wait_for(lock, limit, [this] { return open_; });
}
