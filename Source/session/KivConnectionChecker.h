// While a session is wanted, asks every 5 seconds whether the network needs a
// connection to be made, and then posts "KivReconnect".
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class KivNotificationCenter;

class KivConnectionChecker : public QObject {
    Q_OBJECT
  public:
    // `needsConnection` is the system's reachability question for the
    // service's address (true: a connection must be established first).
    KivConnectionChecker(KivNotificationCenter& center, std::function<bool()> needsConnection,
                         QObject* parent = nullptr);

    // (Re)starts the polling on the main thread.
    void start();
    void stop();
    bool running() const { return timer_.isActive(); }

    void setInterval(std::chrono::milliseconds interval) { timer_.setInterval(interval); }
    void checkConnection();

  private:
    KivNotificationCenter& center_;
    std::function<bool()> needsConnection_;
    QTimer timer_;
};
