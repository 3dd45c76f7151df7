// Desktop notices through the freedesktop notification service: the
// application's notice kinds, a summary, a body and a picture. A click on a
// notice and a notice that timed out come back with the context it was
// posted with. Where no notification service runs, `trayMessageNeeded` asks
// the tray icon to show the notice instead.
#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <optional>

class KivDesktopNotices : public QObject {
    Q_OBJECT

  public:
    enum class Kind { message = 0, status = 1, letter = 2, mail = 3, buzz = 4, auth = 5 };
    // The name the notification service sees for each kind ("NotifyMessage"...).
    static QString kindName(Kind kind);

    explicit KivDesktopNotices(QString applicationName,
                               QDBusConnection bus = QDBusConnection::sessionBus(),
                               QObject* parent = nullptr);

    // The kinds the user switched off are not shown (neither as a notice nor
    // in the tray); every kind starts switched on.
    void setKindEnabled(Kind kind, bool enabled);
    bool isKindEnabled(Kind kind) const { return !disabled_.contains(kind); }

    // Posts one notice. Plain texts: the body is escaped where the service
    // renders markup. `expiry` negative: the service decides how long the
    // notice stays.
    void post(Kind kind, const QString& summary, const QString& body, const QImage& image,
              const QString& context,
              std::chrono::milliseconds expiry = std::chrono::milliseconds(-1));

  Q_SIGNALS:
    void clicked(const QString& context);
    void timedOut(const QString& context);
    void trayMessageNeeded(const QString& summary, const QString& body, const QString& context);

  private Q_SLOTS:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

  private:
    struct Notice {
        Kind kind;
        QString summary;
        QString body;
        QImage image;
        QString context;
        std::chrono::milliseconds expiry;
    };

    void askCapabilities();
    void send(const Notice& notice);
    void flush();

    QString applicationName_;
    QDBusConnection bus_;
    std::optional<QStringList> capabilities_;
    bool asking_ = false;
    std::deque<Notice> waiting_;
    QHash<uint, QString> contexts_;
    QSet<Kind> disabled_;
};
