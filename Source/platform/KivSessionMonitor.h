// Sleep and wake, session lock and switch, and the screen saver, as Qt
// signals. Sleep goes through the login manager's delay inhibitor: the
// monitor holds one while awake, so that on `willSleep` the client can go
// offline before the machine suspends; it lets go when the client calls
// `sleepPrepared()`, or after the preparation limit, whichever comes first,
// and takes a new one on wake. Signals are taken only from the services'
// owners on the bus, never from another client posing as them. Each signal
// reports a change: repeated reports of the same state are dropped.
#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <chrono>

class KivSessionMonitor : public QObject {
    Q_OBJECT

  public:
    // `systemBus` carries the login manager, `sessionBus` the screen savers.
    // The user's session is the one named by XDG_SESSION_ID, else the one of
    // this process.
    explicit KivSessionMonitor(QDBusConnection systemBus = QDBusConnection::systemBus(),
                               QDBusConnection sessionBus = QDBusConnection::sessionBus(),
                               QObject* parent = nullptr);

    // How long going offline may hold up the sleep; keep it below the login
    // manager's own maximum delay (5 s by default).
    void setSleepPreparationLimit(std::chrono::milliseconds limit) { limit_ = limit; }
    // Going offline is done: let the machine sleep.
    void sleepPrepared();
    bool holdsSleepInhibitor() const { return inhibitor_.isValid(); }
    // The user's session has been found and its lock and activity changes
    // are reported from now on (the search runs in the background).
    bool watchesSession() const { return sessionWatched_; }

  Q_SIGNALS:
    void willSleep();
    void didWake();
    void sessionLocked();
    void sessionUnlocked();
    void sessionSwitchedOut();
    void sessionSwitchedIn();
    void screenSaverStarted();
    void screenSaverStopped();
    // The delay inhibitor was taken (after start-up or wake).
    void sleepInhibitorTaken();

  private Q_SLOTS:
    void prepareForSleep(bool start);
    void sessionLock();
    void sessionUnlock();
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);
    void screenSaverActiveChanged(bool active);

  private:
    void takeSleepInhibitor();
    void releaseSleepInhibitor();
    void findSession();
    void watchSession(const QString& path);
    void setSessionActive(bool active);
    void setSessionLocked(bool locked);

    QDBusConnection system_;
    QDBusConnection session_;
    QDBusUnixFileDescriptor inhibitor_;
    QTimer preparationTimer_;
    std::chrono::milliseconds limit_ = std::chrono::seconds(4);
    bool sleeping_ = false;
    QString sessionPath_;
    bool sessionWatched_ = false;
    bool sessionActive_ = true;
    bool sessionLocked_ = false;
    bool screenSaverActive_ = false;
};
