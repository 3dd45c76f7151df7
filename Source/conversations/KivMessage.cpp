/*
 * Keeps its own copy of a sent message and starts a one-shot wait at construction; if that runs
 * out, the callback receives this very object.
 */
#include "KivMessage.h"

#include "KivMainThread.h"

KivMessage::KivMessage(const QTextDocument& message, const QDateTime& date, quint32 number,
                       std::chrono::milliseconds wait, std::function<void(KivMessage&)> timedOut)
    : message_(message.clone()), dateSend_(date), number_(number) {
    assertMainThread();
    wait_.setSingleShot(true);
    wait_.setInterval(wait);
    // Having `this` as context ends the connection with the message, so a pending wait dies with
    // it.
    connect(&wait_, &QTimer::timeout, this,
            [this, timedOut = std::move(timedOut)] { timedOut(*this); });
    wait_.start();
}

QString KivMessage::date(const QDate& today) const {
    const QDateTime local = dateSend_.toLocalTime();
    return local.date() == today ? local.toString(QStringLiteral("HH:mm"))
                                 : local.toString(QStringLiteral("dd.MM.yy HH:mm"));
}
