// The application's single door to the protocol core. It owns the core
// connection for the life of the process, knows whether the session is up,
// turns the application's strings and numbers into what the core takes, and
// keeps the pending requests so that an answer arriving later on the core's
// event thread finds the object that asked.
//
// Threads: every operation is called on the main thread, except the request
// list (requests()), pingPeriod/setPingPeriod, connected() and
// sessionAuthorized(), which the core's event callback may use too.
//
// The event callback: the facade registers its own small dispatcher with the
// core and forwards every event to the handler given to setHandler() (the
// application's packet processor), on the core's event thread. The handler
// survives re-creation of the core connection. While a sign-in is being
// completed on the main thread the dispatcher holds events back (a few
// seconds at most), so that the first packets of a session never overtake
// the news that the session is up.
//
// Signing in: connect() runs the core's blocking handshake on a worker thread
// and returns at once; the outcome arrives on the main thread, in this order:
// connected() becomes true (or stays false), timersSwitched(true) on success,
// then the `done` callback and connectFinished().
#pragma once

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "KivClientIdentity.h"
#include "KivConnectionAlerts.h"
#include "KivConnectionChecker.h"
#include "KivEventDispatcher.h"
#include "KivProxyChoice.h"
#include "KivRequestList.h"
#include "KivWebSignIn.h"
#include "improto.h"

class KivAlertPresenter;
class KivNetworkReachability;
class KivNotificationCenter;

// Where the facade finds the service. Every host is configuration: made
// from the service settings with fromService().
struct KivConnectionConfig {
    // The messaging server; an empty host lets the broker name it.
    QString serverHost;
    int serverPort = 0;
    // The connection broker's host and port; empty or 0 keep the core's defaults.
    QString brokerHost;
    int brokerPort = 0;
    // Seconds to wait for each of the two handshake answers.
    int timeout = 30;
    KivWebSignIn webSignIn;
    // The help page offered with a rejected login (opened signed in).
    QString helpUrl;
    KivClientIdentity identity;

    // The broker, web sign-in and help page of the service's settings.
    static KivConnectionConfig fromService(const KivServiceSettings& service);
};

// The desktop and application services the facade uses.
struct KivConnectionServices {
    KivNotificationCenter* center = nullptr;
    KivAlertPresenter* alerts = nullptr;
    // The language string of a number.
    std::function<QString(int)> text;
    // The user's options, read at every sign-in: whether to tell the server
    // which client this is, and the proxy (changed proxy settings make the
    // core connection anew); for example [&s] { return s.getConnectionSettings(); }.
    // Empty: the defaults.
    std::function<KivCommonSettings()> commonSettings;
    std::function<KivConnectionSettings()> connectionSettings;
    // The system's network reachability; none: the checker never asks for a
    // reconnect. The facade tells it whether a session is wanted and up.
    KivNetworkReachability* reachability = nullptr;
    // Opens a URL in the user's browser; empty: the desktop's opener for web
    // and mail links.
    std::function<void(const QUrl&)> openUrl;
};

class KivConnection : public QObject {
    Q_OBJECT
  public:
    // With a configured server the core connection is made at once; with the
    // broker it is made on the worker at the first sign-in (the lookup blocks).
    KivConnection(KivConnectionConfig config, KivConnectionServices services,
                  QObject* parent = nullptr);
    // Waits for a sign-in in progress to end (the core's time limits bound
    // it), then frees the core connection.
    ~KivConnection() override;

    // Installs the application's event callback (see above). False when there
    // is no core connection yet; it is installed when one is made.
    bool setHandler(dov_callback_t handler, void* data = nullptr);

    bool connected() const { return connected_; }
    // A sign-in is running on the worker.
    bool connecting() const { return attempt_ != nullptr; }
    unsigned int pingPeriod() const { return pingPeriod_; }
    void setPingPeriod(unsigned int seconds) { pingPeriod_ = seconds; }

    KivRequestList& requests() { return requests_; }
    KivConnectionChecker& checker() { return checker_; }
    KivConnectionAlerts& alerts() { return alerts_; }

    // Status conversions (the title is null for statuses without one).
    quint32 statusInt(int status) const;
    QString statusUri(int status) const;
    QString statusTitle(int status) const;

    // The core's proxy type and URL from the current proxy settings.
    KivProxyChoice proxyChoice() const;
    proxy_type_t getProxyType() const { return proxyChoice().type; }
    QString getProxyUrl() const { return QString::fromStdString(proxyChoice().url); }

    // The client identification and description sent at login.
    QString userAgent() const;
    QString clientDescription() const;

    // Starts signing in and returns 0; `done` gets the core's result on the
    // main thread. Refused at once, returning the code and never calling
    // `done`: DOV_WRONG_PARAMETER without login or password or with unusable
    // proxy settings (an alert says why), DOV_LOGIN_REJECT for a login or
    // password the wire encoding cannot carry, DOV_ALREADY_CONNECTED while
    // another sign-in is running.
    int connect(const QString& login, const QString& passwd, int status,
                const QString& statusTitle = {}, const QString& statusDescription = {},
                std::function<void(int)> done = {});
    // Not connected: asks for a sign-in with this status
    // (connectWithStatusRequested) and returns 0.
    int changeStatus(int status, const QString& title = {}, const QString& description = {});
    // Ends the session (or abandons a sign-in in progress, which then reports
    // DOV_NOT_CONNECTED).
    int disconnect();
    bool authorize(const QString& email);

    // Send and modify operations: 0 (or a non-negative core result) on
    // success; DOV_INVALID_CONNECTION without a core connection;
    // DOV_NOT_CONNECTED when the session is not up; DOV_WRONG_PARAMETER when
    // an address or phone list holds characters outside ASCII; otherwise the
    // core's negative result. Requests are recorded only on success.
    int sendMessage(const QString& text, const QString& email, const QByteArray& rtf,
                    const QColor& bgColor, bool multicast, QObject* object, int number);
    int sendAuthMessage(const QString& text, const QString& email);
    int reportSpam(const QString& text, const QString& email, const QByteArray& rtf,
                   const QColor& bgColor, QObject* object);
    int sendSMS(const QString& text, const QString& phone, QObject* object);
    int writeNotify(const QString& email);
    int wakeup(const QString& email);
    int searchContact(const TDovSearch& criteria, QObject* object);
    int addGroup(const QString& name, int position, QObject* object);
    int modifyGroup(int groupId, int type, const QString& name, int position, QObject* object);
    int addContact(const QString& email, int group, unsigned int flags, const QString& nick,
                   const QString& message, const QString& ownNick, QObject* object);
    int addPhoneContact(const QStringList& phones, const QString& nick, QObject* object);
    int moveToGroup(int contactId, int groupId, const QString& eMail, const QString& name,
                    const QStringList& phonesList, QObject* object);
    int renameContact(int contactId, int groupId, const QString& eMail, const QString& name,
                      const QStringList& phonesList, QObject* object);
    // A null eMail modifies a phone contact.
    int modifyContact(int contactId, int groupId, unsigned int flags, const QString& eMail,
                      const QString& name, const QString& phonesList, int reqType, int intParam1,
                      QObject* object);

    // Opens a page of the service in the browser, signed in when the session
    // is up (through a web-session ticket), as it is otherwise.
    void openUrlInBrowser(const QString& url, QObject* object = nullptr);
    // The web-session answer for openUrlInBrowser(): opens the page through
    // the web sign-in with `ticket`, or unchanged when it is null. Any thread.
    void sessionAuthorized(const QString& ticket, const QString& url);

    // The connection alerts (see KivConnectionAlerts), one at a time.
    bool showErrorMessage(int code) { return alerts_.showErrorMessage(code); }
    void showCriticalMessage(const QString& text) { alerts_.showCriticalMessage(text); }
    bool showCriticalMessage(const QString& text, const QString& defaultButton,
                             const QString& alternateButton, const QString& otherButton,
                             std::function<void(int)> answer) {
        return alerts_.showCriticalMessage(text, defaultButton, alternateButton, otherButton,
                                           std::move(answer));
    }

    // The 32-bit colour number of a rich text's background.
    static quint32 colourNumber(const QColor& colour);

  signals:
    // The application's timers run only while signed in.
    void timersSwitched(bool on);
    void connectFinished(int result);
    // changeStatus() while offline: sign in with this status.
    void connectWithStatusRequested(int status, const QString& title, const QString& description);

  private:
    struct Attempt;

    TDovConnection* makeCoreConnection(const KivProxyChoice& proxy) const;
    void finishConnect(const std::shared_ptr<Attempt>& attempt, int result);
    void joinWorker();
    // DOV_INVALID_CONNECTION, DOV_NOT_CONNECTED or 0 when requests may go out.
    int sessionState() const;
    int recorded(int result, QObject* object, int reqType, const QString& strParam1 = {},
                 const QString& strParam2 = {}, int intParam1 = 0);
    void openInBrowser(const QUrl& url);
    void setConnected(bool connected);
    void setSessionWanted(bool wanted);
    bool sendInfo() const;

    KivConnectionConfig config_;
    KivConnectionServices services_;
    std::atomic<TDovConnection*> pcon_{nullptr};
    // The proxy the core connection was made with.
    KivProxyChoice pconProxy_;
    std::atomic<bool> connected_{false};
    std::atomic<unsigned int> pingPeriod_{30};
    KivRequestList requests_;
    KivConnectionChecker checker_;
    KivConnectionAlerts alerts_;

    std::shared_ptr<KivEventDispatcher> dispatcher_ = KivEventDispatcher::create();

    std::thread worker_;
    // The sign-in in progress, until its outcome reached the main thread.
    std::shared_ptr<Attempt> attempt_;

    // The own address of the session, for the web sign-in (read on the
    // event thread).
    mutable std::mutex loginMutex_;
    QString login_;
};
