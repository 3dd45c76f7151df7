// A queue of contacts (by e-mail) worked off one per timer period: the
// first is taken a period after the queue starts, and the timer stops when
// the queue runs empty. Used to pace profile requests to the server.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

class KivPacedQueue : public QObject {
    Q_OBJECT

  public:
    KivPacedQueue(std::chrono::milliseconds period, std::function<void(const QString&)> take,
                  QObject* parent = nullptr);

    // Appends and starts the timer if it is idle.
    void append(const QString& email);
    // Drops every queued entry and stops.
    void clear();
    bool isActive() const { return timer_.isActive(); }
    const QStringList& queued() const { return queue_; }

  private:
    void tick();

    QTimer timer_;
    QStringList queue_;
    std::function<void(const QString&)> take_;
};
