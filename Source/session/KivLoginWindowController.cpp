/*
 * Takes a sign-in from the choice of account to the outcome stored for it. A menu entry or the
 * window's button can lead to login(), which queues performLogin(); that starts a timer whose
 * ticks make the attempts, and attemptFinished() either waits for the next tick or hands the final
 * result to setResult(). Answers arrive through callbacks, so two counters mark what is stale:
 * sequence_ for password reads, generation_ for attempt results. By the time setResult() stores
 * login_, password_ and the last status, they must describe the account being signed in.
 */
#include "KivLoginWindowController.h"

#include <QPointer>

#include "KivAccountName.h"
#include "KivMainThread.h"
#include "string_numbers.h"

namespace {

constexpr int kResultRefused = 2;  // invalid input: not attempted
constexpr int kCannotConnect = -5;
constexpr int kNotConnected = -3;
// Negative results other than the two above are retried while retryCount_ is below this, so the
// fifth such failure is final.
constexpr int kAttemptsForAnyError = 5;

int statusToSignInWith(int stored) {
    return (stored == 0 || stored == 3) ? 1 : stored;
}

}  // namespace

KivLoginWindowController::KivLoginWindowController(KivSignInConnection& connection,
                                                   KivAccountStore& store,
                                                   KivSignInPresence& presence,
                                                   KivAlertPresenter& alerts, KivTextLookup text,
                                                   Config config)
    : connection_(connection),
      store_(store),
      presence_(presence),
      alerts_(alerts),
      text_(std::move(text)),
      config_(std::move(config)) {
    timerLogin_.setInterval(config_.retryInterval);
    connect(&timerLogin_, &QTimer::timeout, this, &KivLoginWindowController::retryTick);
}

KivLoginWindowController::~KivLoginWindowController() = default;

void KivLoginWindowController::setView(KivLoginView* view) {
    view_ = view;
    refreshFields();
    if (view_) view_->showProgress(progress_);
}

void KivLoginWindowController::setEmail(const QString& email) {
    assertMainThread();
    login_ = email;
    const KivAccountName::Parts parts = KivAccountName::split(email);
    name_ = parts.name;
    domain_ = parts.domain;
    loggedIn_ = false;
    refreshFields();
}

void KivLoginWindowController::setPassword(const QString& password) {
    password_ = password;
    refreshFields();
}

void KivLoginWindowController::setLastStatus(int status, const QString& title) {
    lastStatus_ = status;
    lastTitle_ = title;
}

void KivLoginWindowController::refreshFields() {
    if (!view_) return;
    const QStringList entries = config_.domains.entriesFor(domain_);
    view_->setFields(name_, entries, entries.indexOf("@" + domain_.toLower()), password_,
                     savePassword_);
}

void KivLoginWindowController::loginWithAccountMenuItemPressed(const KivSignInMenuItem* item) {
    assertMainThread();
    const QString lastAccount = store_.lastAccount();
    QString account = lastAccount;
    const bool accountItem = item && item->kind == KivSignInMenuItem::Kind::accountStatus;
    if (accountItem) {
        account = item->account;
    } else if (item) {
        if (!lastAccount.isEmpty()) {
            // The picked status is written first because the code below reads status and title
            // back from the store for anything but an account entry.
            store_.setAccountValue(lastAccount, "lastStatus", QString::number(item->status));
            store_.setAccountValue(lastAccount, "lastStatusTitle", item->title);
        }
    }
    if (account.isEmpty()) {
        presence_.showNewAccount();
        return;
    }

    presence_.goOffline();
    if (account != lastAccount) presence_.closeContactWindows();
    setEmail(account);
    setPassword({});

    if (account.size() <= 1) {
        if (view_ && !view_->isWindowVisible()) view_->showWindow();
        return;
    }
    {
        int status = 0;
        QString title;
        if (accountItem) {
            status = item->status;
        } else {
            // Text that is not a number turns into 0 here, and the check below then makes it 1.
            status = store_.accountValue(account, "lastStatus").toInt();
            title = store_.accountValue(account, "lastStatusTitle");
        }
        if (statusToSignInWith(status) != status) {
            status = statusToSignInWith(status);
            // The title went with the replaced status: a stored 3 with a title signs in as 1 with
            // none.
            title.clear();
        }
        presence_.resetOwnRecord();
        // The password may arrive after the controller is gone or a newer sign-in has begun. The
        // pointer covers the first; for the second, a later pass here or login() raises sequence_,
        // so this answer no longer matches and is dropped.
        QPointer<KivLoginWindowController> self(this);
        const quint64 sequence = ++sequence_;
        store_.readPassword(account,
                            [self, sequence, account, status, title](const QString& saved) {
                                if (self && self->sequence_ == sequence)
                                    self->continueWithPassword(account, status, title, saved);
                            });
    }
}

void KivLoginWindowController::continueWithPassword(const QString& account, int status,
                                                    const QString& title, const QString& saved) {
    assertMainThread();
    if (!saved.isEmpty()) {
        savePassword_ = true;
        setPassword(saved);
        login(account, saved, status, title);
        return;
    }
    // Without a saved password the status is kept for buttonLoginPressed(), which signs in with it
    // if the user leaves the account as it is.
    setLastStatus(status, title);
    if (view_ && !view_->isWindowVisible()) view_->showWindow();
}

void KivLoginWindowController::refuse(int textNumber) {
    setResult(kResultRefused);
    KivAlert alert;
    alert.title = text_(lng::kAlertTitle);
    alert.text = text_(textNumber);
    alert.buttons = {text_(lng::kButtonOk)};
    // setResult() brings the window up when no one is signed in, so the hiding has to come after
    // it. The answer's callback shows it again, provided controller and view still exist.
    if (view_) view_->hideWindow();
    QPointer<KivLoginWindowController> self(this);
    alerts_.present(alert, [self](const KivAlertAnswer&) {
        if (self && self->view_) self->view_->showWindow();
    });
}

void KivLoginWindowController::buttonLoginPressed() {
    assertMainThread();
    if (!view_) return;
    const KivLoginFields fields = view_->fields();
    const QString typed = fields.login.trimmed();
    if (typed.isEmpty() || fields.password.isEmpty()) {
        refuse(lng::kEnterLoginAndPassword);
        return;
    }
    if (!KivAccountName::loginIsValid(typed, fields.password)) {
        refuse(lng::kLoginRejected);
        return;
    }
    const std::optional<QString> account =
        KivAccountName::compose(typed, fields.domainEntry, config_.domains);
    if (!account) {
        refuse(lng::kLoginRejected);
        return;
    }
    if (*account != login_) setLastStatus(1, {});
    savePassword_ = fields.savePassword;
    // An unticked box takes effect now, whatever the attempts bring; a ticked one waits for
    // setResult(), which stores the password after success.
    if (!savePassword_) store_.removePassword(*account);
    // The window stays open while the attempts run, showing how they go; it
    // closes when the session is up.
    login(*account, fields.password, lastStatus_, lastTitle_);
}

void KivLoginWindowController::buttonCancelPressed() {
    assertMainThread();
    if (progress_.state == KivSignInProgress::State::idle) return;
    stopRetries();
    publish({});
    presence_.goOffline();
}

void KivLoginWindowController::linkPressed(Link link) {
    const QString& url = link == Link::registration     ? config_.registerUrl
                         : link == Link::forgotPassword ? config_.forgotPasswordUrl
                                                        : config_.whyUrl;
    if (!url.isEmpty()) connection_.openUrlInBrowser(url);
}

void KivLoginWindowController::login(const QString& email, const QString& passwd, int status,
                                     const QString& statusTitle, const QString&) {
    assertMainThread();
    // Makes a password read still under way stale, so it cannot start a second sign-in over this
    // one.
    ++sequence_;
    if (connection_.connected()) connection_.disconnect();
    loggedIn_ = false;
    if (email.isEmpty() || passwd.isEmpty()) return;
    lastStatus_ = status;
    lastTitle_ = statusTitle;
    if (email != login_) setEmail(email);
    password_ = passwd;
    const Attempt attempt{email, passwd, status, statusTitle};
    QMetaObject::invokeMethod(
        this, [this, attempt] { performLogin(attempt); }, Qt::QueuedConnection);
}

void KivLoginWindowController::performLogin(const Attempt& attempt) {
    presence_.showConnecting();
    // Ends an earlier sign-in before its state is overwritten; the new generation keeps a late
    // result of it out of the fresh counters.
    stopRetries();
    retryCount_ = 0;
    retryResult_ = -1;
    attempt_ = attempt;
    if (attempt_.status == 0) attempt_.status = 1;
    // No attempt is made here: the first comes with the first tick, one interval from now (3
    // seconds by default).
    timerLogin_.start();
    KivSignInProgress progress;
    progress.state = KivSignInProgress::State::waiting;
    progress.nextAttempt = QDateTime::currentDateTime().addMSecs(config_.retryInterval.count());
    publish(progress);
}

void KivLoginWindowController::retryTick() {
    // The timer runs on during an attempt, and a skipped tick is not counted. With 3 seconds, an
    // attempt started at 3 and finished at 10 skips the ticks at 6 and 9, and attempt 2 starts at
    // 12.
    if (attemptInFlight_) return;
    ++retryCount_;
    attemptInFlight_ = true;
    KivSignInProgress progress;
    progress.state = KivSignInProgress::State::connecting;
    progress.attempt = retryCount_;
    progress.lastResult = retryResult_;
    publish(progress);
    QPointer<KivLoginWindowController> self(this);
    const quint64 generation = generation_;
    connection_.connect(attempt_.login, attempt_.password, attempt_.status, attempt_.title,
                        [self, generation](int result) {
                            if (self) self->attemptFinished(generation, result);
                        });
}

void KivLoginWindowController::attemptFinished(quint64 generation, int result) {
    assertMainThread();
    // A stale result must leave the retry state alone, as that may belong to a newer sign-in. The
    // disconnect is held back while a newer attempt runs or a session is up, because they use the
    // same connection.
    if (generation != generation_) {
        // A cancelled attempt that still got through is not wanted.
        if (result == 0 && !attemptInFlight_ && !loggedIn_) connection_.disconnect();
        return;
    }
    attemptInFlight_ = false;
    retryResult_ = result;
    // Zero and positive results are final. A result of -8 is retried after attempts 1 to 4 and
    // ends the sign-in at attempt 5, whereas -5 and -3 go on until cancelled or until the result
    // changes.
    const bool again = result < 0 && (retryCount_ < kAttemptsForAnyError ||
                                      result == kCannotConnect || result == kNotConnected);
    if (!again) {
        stopRetries();
        publish({});
        setResult(result);
        return;
    }
    KivSignInProgress progress;
    progress.state = KivSignInProgress::State::waiting;
    progress.attempt = retryCount_;
    progress.lastResult = result;
    // What is left of the running interval, not a whole one: an attempt that finished 1 second
    // after a tick waits 2 of the 3 seconds.
    progress.nextAttempt = QDateTime::currentDateTime().addMSecs(timerLogin_.remainingTime());
    publish(progress);
}

void KivLoginWindowController::stopRetries() {
    timerLogin_.stop();
    attemptInFlight_ = false;
    // Callbacks hold the old number, so this turns an attempt that is still running into a stale
    // one.
    ++generation_;
}

void KivLoginWindowController::publish(KivSignInProgress progress) {
    progress_ = progress;
    if (view_) view_->showProgress(progress_);
    emit progressChanged(progress_);
}

int KivLoginWindowController::resultTextNumber(int result) {
    switch (result) {
        case -1:
            return lng::kInvalidConnection;
        case -2:
            return lng::kAlreadyConnected;
        case -3:
            return lng::kNotConnected;
        case -4:
            return lng::kUnknownHost;
        case -5:
            return lng::kCannotConnect;
        case -6:
            return lng::kClosedByServer;
        case -8:
            return lng::kLoginRejected;
        default:
            return 0;
    }
}

void KivLoginWindowController::setResult(int result) {
    assertMainThread();
    connection_.showErrorMessage(result);
    if (result == 0) loggedIn_ = true;
    if (!loggedIn_) {
        presence_.goOffline();
        if (view_) view_->showWindow();
        return;
    }
    // The account becomes the last one only after success, and its values are handed to the store
    // before signedIn() and loginCompleted go out.
    store_.setLastAccount(login_);
    store_.setAccountValue(login_, "lastStatus", QString::number(lastStatus_));
    store_.setAccountValue(login_, "lastStatusTitle", lastTitle_);
    if (savePassword_) store_.savePassword(login_, password_);
    presence_.signedIn(login_, lastStatus_);
    if (view_) view_->hideWindow();
    emit loginCompleted(login_);
}
