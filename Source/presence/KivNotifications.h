// The application's desktop notices: six kinds the user switches on and off
// by group (message, status, letter, mail, wake-up, authorization), each
// posted with a click context "<kind name>:<contact address or nil>" so that
// a click opens the conversation, the authorization request or the webmail.
// Peer texts are plain text: KivDesktopNotices escapes them where the
// notification service renders markup.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

#include "KivOptionRecords.h"

class KivContactViewController;
class KivDesktopNotices;

class KivNotifications : public QObject {
    Q_OBJECT

  public:
    enum Kind { message = 0, status = 1, letter = 2, mail = 3, buzz = 4, auth = 5 };

    struct Hooks {
        std::function<KivContactViewController*(const QString& email)> contactWithEmail;
        std::function<void(KivContactViewController& contact)> showMessageWindow;
        std::function<void(KivContactViewController& contact)> showAuthorizationRequest;
        std::function<void(const QUrl& url)> openUrlInBrowser;
    };

    KivNotifications(KivDesktopNotices& notices, const KivNotificationsSettings& settings,
                     KivServiceSettings service, Hooks hooks, QObject* parent = nullptr);

    static QString kindName(int kind);
    static QString clickContext(int kind, const KivContactViewController* contact);

    // Nothing without a title or a description, or for an unknown kind.
    void showNotification(int kind, const QString& title, const QString& descr,
                          const QImage& image = {},
                          const KivContactViewController* object = nullptr);
    // A kind above 5 is ignored.
    void setNotificationEnabled(int kind, bool enabled);
    QStringList enabled() const { return enabled_; }
    // The notification options: letters and mail, messages and statuses.
    void applyNotificationSettings(const KivNotificationsSettings& settings);
    void notificationWasClicked(const QString& context);

  private:
    void registerNotifications();

    KivDesktopNotices& notices_;
    KivServiceSettings service_;
    Hooks hooks_;
    QStringList enabled_;
};
