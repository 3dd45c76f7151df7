// Watches how long the user has not touched the keyboard or mouse and
// reports, once each, when an idle period begins and when it ends. The
// idle time is read once a second on the main thread from a source (the
// desktop's KivIdleTime in the application, a fake one in tests).
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class KivIdleTimer : public QObject {
    Q_OBJECT

  public:
    using IdleSource = std::function<std::chrono::milliseconds()>;

    // `threshold` is truncated to whole seconds; the check starts at once in
    // the active state.
    KivIdleTimer(std::chrono::milliseconds threshold, IdleSource source, QObject* parent = nullptr);

    bool isIdle() const { return idle_; }
    std::chrono::seconds threshold() const { return threshold_; }
    // Stops watching; no further reports.
    void invalidate();
    // One check of the idle time; the timer runs it every second.
    void check();

  Q_SIGNALS:
    void timerBeginsIdling();
    void timerFinishedIdling();

  private:
    std::chrono::seconds threshold_;
    IdleSource source_;
    QTimer ticks_;
    bool idle_ = false;
};
