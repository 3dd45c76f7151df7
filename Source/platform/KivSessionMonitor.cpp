/*
 * Listens to the login manager on the system bus and to the screen savers on the session bus, and
 * emits a Qt signal when a report differs from the stored state. Around a sleep,
 * prepareForSleep(true) starts the time limit and announces the sleep, sleepPrepared() or the
 * timer closes the inhibitor's descriptor, and prepareForSleep(false) announces the wake and asks
 * for a new one. The session is found in steps, each started by the reply to the one before: its
 * object path, then the subscriptions and the first activity state. A bus that is not connected
 * just leaves its signals silent.
 */
#include "KivSessionMonitor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <unistd.h>

namespace {

const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kLoginPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The screen savers that announce themselves on the session bus; a desktop
// may run both for the same screen saver, so only changes count.
const char* const kScreenSavers[] = {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"};

// Sends `message` and hands the reply to `answer` on the context object's thread.
template <typename Answer>
void callAsync(QDBusConnection& bus, QObject* context, const QDBusMessage& message, Answer answer) {
    // The watcher belongs to the context, so a reply that comes after the monitor is destroyed
    // never reaches the `this` captured in `answer`.
    auto watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [answer](QDBusPendingCallWatcher* done) {
                         // Error replies come this way too, which is why the handlers check the
                         // message type before they read an argument.
                         answer(QDBusMessage(done->reply()));
                         done->deleteLater();
                     });
}

}  // namespace

KivSessionMonitor::KivSessionMonitor(QDBusConnection systemBus, QDBusConnection sessionBus,
                                     QObject* parent)
    : QObject(parent), system_(std::move(systemBus)), session_(std::move(sessionBus)) {
    preparationTimer_.setSingleShot(true);
    connect(&preparationTimer_, &QTimer::timeout, this, &KivSessionMonitor::releaseSleepInhibitor);
    if (system_.isConnected()) {
        // Subscribed before the inhibitor is requested, so that a sleep announced while that
        // request is pending sets `sleeping_` and the late descriptor is turned down.
        system_.connect(kLogin, kLoginPath, kManager, QStringLiteral("PrepareForSleep"), this,
                        SLOT(prepareForSleep(bool)));
        takeSleepInhibitor();
        findSession();
    }
    if (session_.isConnected()) {
        for (const char* saver : kScreenSavers) {
            const QString name = QString::fromLatin1(saver);
            // The empty path accepts the signal from whichever object path the screen saver uses.
            session_.connect(name, QString(), name, QStringLiteral("ActiveChanged"), this,
                             SLOT(screenSaverActiveChanged(bool)));
        }
    }
}

void KivSessionMonitor::sleepPrepared() {
    // Ignored while awake, when a stray or late call would give away the inhibitor meant for the
    // next sleep.
    if (sleeping_) releaseSleepInhibitor();
}

void KivSessionMonitor::takeSleepInhibitor() {
    if (inhibitor_.isValid()) return;
    QDBusMessage inhibit =
        QDBusMessage::createMethodCall(kLogin, kLoginPath, kManager, QStringLiteral("Inhibit"));
    const QString who = QCoreApplication::applicationName().isEmpty()
                            ? QStringLiteral("Kiv")
                            : QCoreApplication::applicationName();
    // Inhibit takes what, who, why and mode, in this order.
    inhibit << QStringLiteral("sleep") << who << QStringLiteral("Going offline before sleep")
            << QStringLiteral("delay");
    callAsync(system_, this, inhibit, [this](const QDBusMessage& reply) {
        // After a failure the monitor goes on without an inhibitor: willSleep is still emitted but
        // nothing holds up the sleep, and the next attempt comes with the next wake.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        auto descriptor = reply.arguments().first().value<QDBusUnixFileDescriptor>();
        // A wake that came and went while the call was on its way.
        if (sleeping_ || !descriptor.isValid()) return;
        inhibitor_ = descriptor;
        Q_EMIT sleepInhibitorTaken();
    });
}

void KivSessionMonitor::releaseSleepInhibitor() {
    // Without this, a timeout left over from this sleep could release the inhibitor taken after
    // the wake.
    preparationTimer_.stop();
    // Dropping the last copy of the descriptor closes it, which ends the inhibitor.
    inhibitor_ = QDBusUnixFileDescriptor();
}

void KivSessionMonitor::prepareForSleep(bool start) {
    if (start) {
        if (sleeping_) return;
        sleeping_ = true;
        // Started before willSleep, so that time spent in the connected slots counts towards the
        // limit. With the default of 4 s, a client that has not called sleepPrepared() by then
        // loses the inhibitor anyway.
        if (inhibitor_.isValid()) preparationTimer_.start(limit_);
        Q_EMIT willSleep();
        return;
    }
    if (!sleeping_) return;
    sleeping_ = false;
    // The descriptor may still be held, as when the wake comes before the client was ready;
    // takeSleepInhibitor would then return early and keep the old one.
    releaseSleepInhibitor();
    Q_EMIT didWake();
    takeSleepInhibitor();
}

void KivSessionMonitor::findSession() {
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusMessage find;
    if (!id.isEmpty()) {
        find = QDBusMessage::createMethodCall(kLogin, kLoginPath, kManager,
                                              QStringLiteral("GetSession"));
        find << id;
    } else {
        find = QDBusMessage::createMethodCall(kLogin, kLoginPath, kManager,
                                              QStringLiteral("GetSessionByPID"));
        // The D-Bus method expects an unsigned 32-bit number while `pid_t` is signed, and argument
        // types have to match exactly.
        find << quint32(getpid());
    }
    callAsync(system_, this, find, [this](const QDBusMessage& reply) {
        // Without a session path nothing is watched: watchesSession() stays false and no lock or
        // switch is reported by the login manager.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        watchSession(reply.arguments().first().value<QDBusObjectPath>().path());
    });
}

void KivSessionMonitor::watchSession(const QString& path) {
    if (path.isEmpty()) return;
    sessionPath_ = path;
    system_.connect(kLogin, path, kSession, QStringLiteral("Lock"), this, SLOT(sessionLock()));
    system_.connect(kLogin, path, kSession, QStringLiteral("Unlock"), this, SLOT(sessionUnlock()));
    system_.connect(kLogin, path, kProperties, QStringLiteral("PropertiesChanged"), this,
                    SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    // Asked only after subscribing, so a change between the two is not missed.
    QDBusMessage get =
        QDBusMessage::createMethodCall(kLogin, path, kProperties, QStringLiteral("Get"));
    get << kSession << QStringLiteral("Active");
    callAsync(system_, this, get, [this](const QDBusMessage& reply) {
        // The bus handles one connection's messages in order: once this
        // answer is back, the subscriptions above are in place.
        sessionWatched_ = true;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        // Stored directly and not through setSessionActive, because this is the starting state and
        // not a change. A session found inactive thus emits nothing now, and sessionSwitchedIn
        // when it first becomes active.
        sessionActive_ = reply.arguments().first().value<QDBusVariant>().variant().toBool();
    });
}

void KivSessionMonitor::sessionLock() {
    setSessionLocked(true);
}

void KivSessionMonitor::sessionUnlock() {
    setSessionLocked(false);
}

void KivSessionMonitor::setSessionLocked(bool locked) {
    // The Lock signal and LockedHint both end here. A Lock followed by a true hint emits
    // sessionLocked once, as the second report equals the stored state.
    if (locked == sessionLocked_) return;
    sessionLocked_ = locked;
    if (locked)
        Q_EMIT sessionLocked();
    else
        Q_EMIT sessionUnlocked();
}

void KivSessionMonitor::sessionPropertiesChanged(const QString& interface,
                                                 const QVariantMap& changed, const QStringList&) {
    // The signal covers every interface of the session object, and a property of the same name
    // elsewhere must not count.
    if (interface != kSession) return;
    auto active = changed.constFind(QStringLiteral("Active"));
    if (active != changed.constEnd()) setSessionActive(active->toBool());
    // The screen locker reports here; the Lock and Unlock signals are only
    // requests to it, and an unlock by the user sends no signal at all.
    auto locked = changed.constFind(QStringLiteral("LockedHint"));
    if (locked != changed.constEnd()) setSessionLocked(locked->toBool());
}

void KivSessionMonitor::setSessionActive(bool active) {
    if (active == sessionActive_) return;
    sessionActive_ = active;
    if (active)
        Q_EMIT sessionSwitchedIn();
    else
        Q_EMIT sessionSwitchedOut();
}

void KivSessionMonitor::screenSaverActiveChanged(bool active) {
    // Both screen savers share this one flag: the reports true, true, false, false give one start
    // and one stop.
    if (active == screenSaverActive_) return;
    screenSaverActive_ = active;
    if (active)
        Q_EMIT screenSaverStarted();
    else
        Q_EMIT screenSaverStopped();
}
