// The two birthday timers: a check every 300 s that runs the contact list's
// birthday check once just after midnight, and a repeat every few hours.
// Options are read through `options` each time, so a change in the settings
// takes effect at the next tick or refresh.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

struct KivBirthdayOptions {
    bool birthday = true;    // notifications/birthday
    bool everyHours = true;  // notifications/birthday_hours
    int hoursCount = 6;      // notifications/birthday_hours_count; 0 or less reads as 6
};

class KivBirthdayTimers : public QObject {
    Q_OBJECT

  public:
    struct Hooks {
        std::function<KivBirthdayOptions()> options;
        std::function<bool()> connected;
        std::function<void()> checkForBirthdays;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    explicit KivBirthdayTimers(Hooks hooks, QObject* parent = nullptr);

    // Starts the 300-second timer and sets up the repeat timer.
    void start();
    void birthdayReminderTimerFired();
    void notifyBirthdayRepeatTimerFired();
    void refreshNotifyBirthdaysRepeatTimer();

    bool birthdayChecked() const { return birthdayChecked_; }
    bool repeatRunning() const { return timerNotifyBirthdaysRepeat_.isActive(); }
    std::chrono::milliseconds repeatInterval() const {
        return timerNotifyBirthdaysRepeat_.intervalAsDuration();
    }

  private:
    Hooks hooks_;
    bool birthdayChecked_ = false;
    QTimer timerNotifyBirthdays_;
    QTimer timerNotifyBirthdaysRepeat_;
};
