// While a session is wanted, asks every 5 seconds whether the network has
// come back since the last look, and then, unless a session is up or being
// signed in, posts "KivReconnect" (a return during a sign-in that then
// fails asks when it has failed). Only the return of the network counts: a
// sign-in that failed for another reason (a wrong password, a server that
// refuses) is not retried from here.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class KivNotificationCenter;

class KivConnectionChecker : public QObject {
    Q_OBJECT
  public:
    // `networkUp`: whether the system's network is up. `sessionBusy`: whether
    // a session is up or a sign-in under way.
    KivConnectionChecker(KivNotificationCenter& center, std::function<bool()> networkUp,
                         std::function<bool()> sessionBusy, QObject* parent = nullptr);

    // (Re)starts the polling on the main thread, from the network's state now.
    void start();
    void stop();
    bool running() const { return timer_.isActive(); }

    void setInterval(std::chrono::milliseconds interval) { timer_.setInterval(interval); }
    void checkConnection();
    // The system said the network is back: asks at once, and the next poll
    // does not ask again for the same return.
    void networkCameBack();
    // A sign-in ended. When the network came back while it ran (so that the
    // return was not asked for) and it ended without a session, asks now.
    void signInFinished(bool connected);

  private:
    void askForReconnect();

    KivNotificationCenter& center_;
    std::function<bool()> networkUp_;
    std::function<bool()> sessionBusy_;
    bool wasUp_ = false;
    // The network came back while a session was up or being signed in.
    bool returnWhileBusy_ = false;
    QTimer timer_;
};
