// One sent message waiting for its delivery report: the text as sent, when
// it went out, the number the server's report names, and the wait itself, a
// single-shot timer of the main thread that goes with the message.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QTextDocument>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class KivMessage : public QObject {
    Q_OBJECT

  public:
    // Copies `message` (which holds no pictures); `timedOut` runs once, `wait` from now, unless the
    // message is destroyed first.
    KivMessage(const QTextDocument& message, const QDateTime& date, quint32 number,
               std::chrono::milliseconds wait, std::function<void(KivMessage&)> timedOut);

    quint32 number() const { return number_; }
    const QTextDocument& string() const { return *message_; }
    const QDateTime& dateSend() const { return dateSend_; }
    // The sending time as the not-delivered notice shows it: the time alone
    // for a message of `today`, else the date as well.
    QString date(const QDate& today = QDate::currentDate()) const;
    void report() { unreported_ = false; }
    bool unreported() const { return unreported_; }

  private:
    std::unique_ptr<QTextDocument> message_;
    QDateTime dateSend_;
    quint32 number_;
    bool unreported_ = true;
    QTimer wait_;
};
