/*
 * Hands alerts to the presenter one at a time, in the order asked: ask starts the chain when
 * nothing is showing, and each answer continues it. The callback holds the shared state weakly, so
 * a late answer can tell that the queue is gone.
 */
#include "KivAlertQueue.h"

#include "KivMainThread.h"

KivAlertQueue::KivAlertQueue(KivAlertPresenter& presenter)
    : state_(std::make_shared<State>(State{presenter, false, {}})) {}

KivAlertQueue::~KivAlertQueue() {
    // Alerts still waiting are dropped; an answer to the one on screen finds
    // nobody to show next.
    state_->waiting.clear();
}

void KivAlertQueue::ask(KivAlert alert, std::function<void(const KivAlertAnswer&)> done) {
    assertMainThread();
    state_->waiting.push_back({std::move(alert), std::move(done)});
    if (!state_->showing) showNext(state_);
}

void KivAlertQueue::showNext(const std::shared_ptr<State>& state) {
    if (state->waiting.empty()) return;
    Pending next = std::move(state->waiting.front());
    state->waiting.pop_front();
    state->showing = true;
    std::weak_ptr<State> weak = state;
    state->presenter.present(next.alert,
                             [weak, done = std::move(next.done)](const KivAlertAnswer& answer) {
                                 assertMainThread();
                                 std::shared_ptr<State> alive = weak.lock();
                                 // Cleared before `done` runs, so an alert asked from inside it
                                 // appears at once; the second test then sees it and starts no
                                 // other.
                                 if (alive) alive->showing = false;
                                 if (done) done(answer);
                                 if (alive && !alive->showing) showNext(alive);
                             });
}
