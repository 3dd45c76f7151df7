// Signing an account in: the sequence that picks the account, status and
// saved password, the sign-in button's checks, the attempts with retries and
// the outcome written to the account's data.
//
// Attempts run off the main thread (the connection does that); one attempt
// is in flight at a time, and a retry tick that finds one still running is
// skipped, so the ticks keep their order. The retry state and the time of the
// next attempt are published for the window and the status line.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

#include "KivAlertPresenter.h"
#include "KivLoginView.h"
#include "KivServiceDomains.h"
#include "KivSignInServices.h"
#include "KivTextLookup.h"

// A status-menu entry that starts a sign-in: a status of an account's
// submenu, or a status picked while offline.
struct KivSignInMenuItem {
    enum class Kind { accountStatus, status };
    Kind kind = Kind::status;
    QString account;  // accountStatus only
    int status = 1;
    QString title;  // status only
};

class KivLoginWindowController : public QObject {
    Q_OBJECT

  public:
    struct Config {
        KivServiceDomains domains = KivServiceDomains::defaults();
        QString registerUrl;
        QString forgotPasswordUrl;
        QString whyUrl;
        std::chrono::milliseconds retryInterval = std::chrono::seconds(3);
    };
    enum class Link { registration, forgotPassword, why };

    KivLoginWindowController(KivSignInConnection& connection, KivAccountStore& store,
                             KivSignInPresence& presence, KivAlertPresenter& alerts,
                             KivTextLookup text, Config config);
    ~KivLoginWindowController() override;

    // The window is made after the controller and may go before it.
    void setView(KivLoginView* view);

    void setEmail(const QString& email);
    void setPassword(const QString& password);
    void setLastStatus(int status, const QString& title);
    int lastStatus() const { return lastStatus_; }
    QString lastTitle() const { return lastTitle_; }
    QString email() const { return login_; }
    bool loginPerformed() const { return loggedIn_; }
    const KivSignInProgress& progress() const { return progress_; }
    // The language text that explains a core result of an attempt; 0 when
    // there is none.
    static int resultTextNumber(int result);

    // The sign-in sequence; `item` null at start-up and for a sign-in with the
    // stored status.
    void loginWithAccountMenuItemPressed(const KivSignInMenuItem* item);
    // Starts a sign-in with retries (the description is not used).
    void login(const QString& email, const QString& passwd, int status, const QString& statusTitle,
               const QString& statusDescription = {});
    void buttonLoginPressed();
    // Stops the retries of a sign-in in progress and stays offline.
    void buttonCancelPressed();
    void linkPressed(Link link);
    void setResult(int result);

  signals:
    void progressChanged(const KivSignInProgress& progress);
    void loginCompleted(const QString& account);

  private:
    struct Attempt {
        QString login;
        QString password;
        int status = 1;
        QString title;
    };

    void performLogin(const Attempt& attempt);
    void retryTick();
    void attemptFinished(quint64 generation, int result);
    void stopRetries();
    void refreshFields();
    void publish(KivSignInProgress progress);
    void refuse(int textNumber);
    void continueWithPassword(const QString& account, int status, const QString& title,
                              const QString& saved);

    KivSignInConnection& connection_;
    KivAccountStore& store_;
    KivSignInPresence& presence_;
    KivAlertPresenter& alerts_;
    KivTextLookup text_;
    Config config_;
    KivLoginView* view_ = nullptr;

    bool loggedIn_ = false;
    QString login_;
    QString name_;
    QString domain_;
    QString password_;
    bool savePassword_ = false;
    int lastStatus_ = 1;
    QString lastTitle_;
    QTimer timerLogin_;
    int retryCount_ = 0;
    int retryResult_ = -1;

    Attempt attempt_;
    bool attemptInFlight_ = false;
    quint64 generation_ = 0;  // results of a cancelled sign-in are dropped
    quint64 sequence_ = 0;    // a newer sign-in sequence drops an older one's password
    KivSignInProgress progress_;
};
