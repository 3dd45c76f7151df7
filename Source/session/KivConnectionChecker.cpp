#include "KivConnectionChecker.h"

#include "KivMainThread.h"
#include "KivNotificationCenter.h"

KivConnectionChecker::KivConnectionChecker(KivNotificationCenter& center,
                                           std::function<bool()> needsConnection, QObject* parent)
    : QObject(parent), center_(center), needsConnection_(std::move(needsConnection)) {
    timer_.setInterval(std::chrono::seconds(5));
    connect(&timer_, &QTimer::timeout, this, &KivConnectionChecker::checkConnection);
}

void KivConnectionChecker::start() {
    assertMainThread();
    timer_.start();
}

void KivConnectionChecker::stop() {
    assertMainThread();
    timer_.stop();
}

void KivConnectionChecker::checkConnection() {
    if (needsConnection_ && needsConnection_()) center_.post(QStringLiteral("KivReconnect"));
}
