// An alert presenter that keeps what it was asked to show and lets the test
// press a button.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "KivAlertPresenter.h"

class RecordingAlertPresenter : public KivAlertPresenter {
  public:
    struct Shown {
        KivAlert alert;
        std::function<void(const KivAlertAnswer&)> done;
    };

    void present(const KivAlert& alert, std::function<void(const KivAlertAnswer&)> done) override {
        shown.push_back({alert, std::move(done)});
    }

    // Answers the latest alert with `button`.
    void press(int button) {
        auto done = std::move(shown.back().done);
        done(KivAlertAnswer{button, false});
    }

    std::vector<Shown> shown;
};
