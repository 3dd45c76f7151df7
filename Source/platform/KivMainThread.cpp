/*
 * Moves work to the thread that owns the application object by queuing it on that object. The
 * plain post forgets the call, while runOnMain shares a small state record with it, so that a
 * caller giving up and the main loop taking the call cannot both win.
 */
#include "KivMainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Shared between the waiting thread and the queued call: whichever comes
// second sees what the other did.
struct PendingCall {
    // Goes from queued to running to finished, or from queued to abandoned; changes are made under
    // the mutex.
    enum class State { queued, running, finished, abandoned };
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::queued;
};

QObject* mainContext() {
    return QCoreApplication::instance();
}

}  // namespace

bool isMainThread() {
    QObject* app = mainContext();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void postToMain(std::function<void()> fn) {
    QObject* app = mainContext();
    // Without an application object the work is dropped silently.
    if (app == nullptr) return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

bool runOnMain(std::function<void()> fn, std::chrono::milliseconds limit) {
    if (isMainThread()) {
        fn();
        return true;
    }
    QObject* app = mainContext();
    if (app == nullptr) return false;
    using State = PendingCall::State;
    // Shared ownership, because the queued call may still run after a caller that gave up has
    // returned.
    auto call = std::make_shared<PendingCall>();
    QMetaObject::invokeMethod(
        app,
        [call, fn = std::move(fn)] {
            {
                std::lock_guard lock(call->mutex);
                if (call->state == State::abandoned) return;
                call->state = State::running;
            }
            // Runs without the lock, so a caller whose limit passes can wake, see "running" and
            // wait on.
            fn();
            std::lock_guard lock(call->mutex);
            call->state = State::finished;
            call->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(call->mutex);
    if (call->changed.wait_for(lock, limit, [&] { return call->state == State::finished; }))
        return true;
    if (call->state == State::queued) {
        call->state = State::abandoned;
        return false;
    }
    // It started just before the limit: it is running on the main thread now.
    call->changed.wait(lock, [&] { return call->state == State::finished; });
    return true;
}

void assertMainThread() {
    if (isMainThread()) return;
    // Being set is enough, even to an empty value. Otherwise the error is logged and the caller
    // carries on.
    if (qEnvironmentVariableIsSet("KIV_STRICT_THREADS"))
        qFatal("model changed outside the main thread");
    qCritical("model changed outside the main thread");
}
