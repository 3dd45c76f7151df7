// Automatic away on idleness: while the common option "away when idle" is
// on, one KivIdleTimer with the configured minutes as its threshold sends
// the status menu away when idling begins and back when it ends. The status
// menu decides whether the current status allows it (not while invisible,
// offline or signing in). Changing the options replaces the timer.
#pragma once

#include <QObject>

#include <memory>

#include "KivIdleTimer.h"
#include "KivOptionRecords.h"

class KivStatusMenuController;

class KivAutoAway : public QObject {
    Q_OBJECT

  public:
    KivAutoAway(KivStatusMenuController& statusMenu, KivIdleTimer::IdleSource source,
                QObject* parent = nullptr);

    void applyCommonSettings(const KivCommonSettings& settings);
    // The running timer, or null while the option is off.
    KivIdleTimer* timer() const { return timer_.get(); }

  private:
    KivStatusMenuController& statusMenu_;
    KivIdleTimer::IdleSource source_;
    std::unique_ptr<KivIdleTimer> timer_;
};
