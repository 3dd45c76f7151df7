/*
 * Watches for the network going from down to up, by a timer poll or a direct report, and posts a
 * notification asking for a reconnect. `wasUp_` keeps the state last seen, so a poll reacts to the
 * change and not to the state. A return that finds the session busy is noted in
 * `returnWhileBusy_`, and signInFinished() settles it later.
 */
#include "KivConnectionChecker.h"

#include "KivMainThread.h"
#include "KivNotificationCenter.h"

KivConnectionChecker::KivConnectionChecker(KivNotificationCenter& center,
                                           std::function<bool()> networkUp,
                                           std::function<bool()> sessionBusy, QObject* parent)
    : QObject(parent),
      center_(center),
      networkUp_(std::move(networkUp)),
      sessionBusy_(std::move(sessionBusy)) {
    timer_.setInterval(std::chrono::seconds(5));
    connect(&timer_, &QTimer::timeout, this, &KivConnectionChecker::checkConnection);
}

void KivConnectionChecker::start() {
    assertMainThread();
    // The present state is the baseline, so a network already up at the start is not taken for a
    // return. Without a `networkUp_` function it counts as down.
    wasUp_ = networkUp_ && networkUp_();
    returnWhileBusy_ = false;
    timer_.start();
}

void KivConnectionChecker::stop() {
    assertMainThread();
    timer_.stop();
    returnWhileBusy_ = false;
}

void KivConnectionChecker::checkConnection() {
    const bool up = networkUp_ && networkUp_();
    const bool cameBack = up && !wasUp_;
    wasUp_ = up;
    if (cameBack) askForReconnect();
}

void KivConnectionChecker::networkCameBack() {
    if (!running()) return;
    wasUp_ = true;
    askForReconnect();
}

void KivConnectionChecker::signInFinished(bool connected) {
    // The network is asked again because it may have dropped since its return was noted. The note
    // is cleared whatever the outcome, so it serves one sign-in.
    const bool ask = returnWhileBusy_ && !connected && running() && networkUp_ && networkUp_();
    returnWhileBusy_ = false;
    if (ask) askForReconnect();
}

void KivConnectionChecker::askForReconnect() {
    if (sessionBusy_ && sessionBusy_()) {
        returnWhileBusy_ = true;
        return;
    }
    returnWhileBusy_ = false;
    center_.post(QStringLiteral("KivReconnect"));
}
