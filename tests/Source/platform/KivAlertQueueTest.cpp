/*
 * Checks that alerts asked of a queue reach its presenter one at a time and in the order asked.
 * The presenter here holds on to each callback, so a test decides when an alert is answered;
 * answering runs the asker's callback and lets the queue present the next alert. Asking from
 * inside an answer and answering after the queue has been destroyed are covered too.
 */
#include "KivAlertQueue.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A presenter that keeps what it was asked and answers when the test says.
class HeldPresenter : public KivAlertPresenter {
  public:
    void present(const KivAlert& alert, std::function<void(const KivAlertAnswer&)> done) override {
        shown.push_back(alert.title);
        pending.push_back(std::move(done));
    }
    void answer(int button) {
        ASSERT_FALSE(pending.empty());
        // The callback is moved out and its entry erased before it runs, because the answer makes
        // the queue present the next alert, which appends to this same vector during the call.
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(KivAlertAnswer{button, false});
    }
    // Titles stay here for the whole test, while `pending` holds just the alerts still unanswered.
    std::vector<QString> shown;
    std::vector<std::function<void(const KivAlertAnswer&)>> pending;
};

KivAlert alertTitled(const char* title) {
    KivAlert alert;
    alert.title = QString::fromLatin1(title);
    return alert;
}

}  // namespace

TEST(AlertQueue, ShowsOneAlertAtATimeInOrder) {
    HeldPresenter presenter;
    KivAlertQueue queue(presenter);
    std::vector<std::pair<QString, int>> answers;
    for (const char* title : {"first", "second", "third"})
        queue.ask(alertTitled(title), [&answers, title](const KivAlertAnswer& answer) {
            answers.emplace_back(QString::fromLatin1(title), answer.button);
        });
    EXPECT_EQ(presenter.shown, std::vector<QString>{QStringLiteral("first")});
    // The alert on screen is not counted as waiting: three were asked, one is shown.
    EXPECT_EQ(queue.waiting(), 2u);

    presenter.answer(1);
    EXPECT_EQ(presenter.shown.back(), QStringLiteral("second"));
    presenter.answer(0);
    presenter.answer(-1);
    EXPECT_FALSE(queue.showing());
    const std::vector<std::pair<QString, int>> expected{
        {QStringLiteral("first"), 1}, {QStringLiteral("second"), 0}, {QStringLiteral("third"), -1}};
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(presenter.shown.size(), 3u);
}

TEST(AlertQueue, AnAnswerMayAskTheNextAlertAtOnce) {
    HeldPresenter presenter;
    KivAlertQueue queue(presenter);
    queue.ask(alertTitled("failed"), [&](const KivAlertAnswer&) {
        queue.ask(alertTitled("retry?"), [](const KivAlertAnswer&) {});
    });
    queue.ask(alertTitled("waiting"), [](const KivAlertAnswer&) {});
    presenter.answer(0);
    // The waiting alert came first; the one asked from the answer follows it.
    EXPECT_EQ(presenter.shown.back(), QStringLiteral("waiting"));
    EXPECT_EQ(presenter.pending.size(), 1u);
    presenter.answer(0);
    EXPECT_EQ(presenter.shown.back(), QStringLiteral("retry?"));
}

TEST(AlertQueue, AnAnswerAfterTheQueueIsGoneIsSafe) {
    HeldPresenter presenter;
    bool answered = false;
    {
        KivAlertQueue queue(presenter);
        queue.ask(alertTitled("on screen"), [&](const KivAlertAnswer&) { answered = true; });
        queue.ask(alertTitled("dropped"), [](const KivAlertAnswer&) { FAIL(); });
    }
    // The presenter still holds the callback of the shown alert, and its asker hears the answer
    // although the queue is gone. The alert that was waiting is dropped unshown, and its callback
    // never runs.
    presenter.answer(0);
    EXPECT_TRUE(answered);
    EXPECT_EQ(presenter.shown.size(), 1u);
}
