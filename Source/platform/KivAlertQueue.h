// One alert on screen at a time: alerts asked while one is showing wait in
// order and are shown, one by one, as each is answered.
#pragma once

#include "KivAlertPresenter.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

class KivAlertQueue {
  public:
    explicit KivAlertQueue(KivAlertPresenter& presenter);
    ~KivAlertQueue();
    KivAlertQueue(const KivAlertQueue&) = delete;
    KivAlertQueue& operator=(const KivAlertQueue&) = delete;

    // Main thread only. `done` gets the answer; it may ask further alerts.
    void ask(KivAlert alert, std::function<void(const KivAlertAnswer&)> done);

    bool showing() const { return state_->showing; }
    std::size_t waiting() const { return state_->waiting.size(); }

  private:
    struct Pending {
        KivAlert alert;
        std::function<void(const KivAlertAnswer&)> done;
    };
    // Shared with the presenter's answer, which may come after the queue is gone.
    struct State {
        KivAlertPresenter& presenter;
        bool showing = false;
        std::deque<Pending> waiting;
    };

    static void showNext(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};
