// Small stand-ins for what signing in talks to, recording what it was asked.
#pragma once

#include <QMap>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

#include "KivAlertPresenter.h"
#include "KivLoginView.h"
#include "KivSignInServices.h"

// Connecting never answers by itself: connect() records the request and keeps its callback until
// the test calls finish(). A test can thus look at the state in between and choose each result.
struct FakeConnection : KivSignInConnection {
    struct Call {
        QString login, passwd, title;
        int status = 0;
    };
    bool isConnected = false;
    int disconnects = 0;
    std::vector<Call> calls;
    // Callbacks not answered yet, oldest first. It shrinks with each finish(), while calls keeps
    // the whole history.
    std::deque<std::function<void(int)>> pending;
    QList<int> errorsShown;
    QStringList opened;

    bool connected() const override { return isConnected; }
    // Leaves pending alone, so a test can still deliver an answer that arrives after the
    // disconnect.
    void disconnect() override {
        ++disconnects;
        isConnected = false;
    }
    void connect(const QString& login, const QString& passwd, int status, const QString& title,
                 std::function<void(int)> done) override {
        calls.push_back({login, passwd, title, status});
        pending.push_back(std::move(done));
    }
    void showErrorMessage(int result) override { errorsShown << result; }
    void openUrlInBrowser(const QString& url) override { opened << url; }

    // Ends the oldest attempt in flight with `result`.
    void finish(int result) {
        // Needs an attempt in flight, as front() on an empty queue is undefined. The callback is
        // taken out before it runs because it may call connect() again, which adds to the same
        // queue.
        auto done = std::move(pending.front());
        pending.pop_front();
        // Set before the callback runs, so that code reacting to the success already finds the
        // connection up. Other results leave the flag as it was.
        if (result == 0) isConnected = true;
        done(result);
    }
};

// Keeps everything in memory and answers within the call, so tests need no waiting. An unknown
// account or key reads as an empty string.
struct FakeStore : KivAccountStore {
    QString last;
    QMap<QString, QString> values;  // "account|key"
    QMap<QString, QString> passwords;

    QString lastAccount() const override { return last; }
    void setLastAccount(const QString& account) override { last = account; }
    QString accountValue(const QString& account, const QString& key) const override {
        return values.value(account + "|" + key);
    }
    void setAccountValue(const QString& account, const QString& key,
                         const QString& value) override {
        values[account + "|" + key] = value;
    }
    void readPassword(const QString& account, std::function<void(const QString&)> done) override {
        // Runs before readPassword returns, so the caller's state must be ready before it asks.
        done(passwords.value(account));
    }
    void savePassword(const QString& account, const QString& password) override {
        passwords[account] = password;
    }
    void removePassword(const QString& account) override { passwords.remove(account); }
};

struct FakePresence : KivSignInPresence {
    QStringList calls;
    void goOffline() override { calls << "offline"; }
    void showConnecting() override { calls << "connecting"; }
    void closeContactWindows() override { calls << "closeWindows"; }
    void resetOwnRecord() override { calls << "reset"; }
    void showNewAccount() override { calls << "newAccount"; }
    void signedIn(const QString& account, int status) override {
        calls << QString("signedIn %1 %2").arg(account).arg(status);
    }
};

// Records each alert and answers it at once with a default answer, so no test waits for a click.
// The callback must not be empty, since calling an empty std::function throws.
struct FakeAlerts : KivAlertPresenter {
    std::vector<KivAlert> shown;
    void present(const KivAlert& alert, std::function<void(const KivAlertAnswer&)> done) override {
        shown.push_back(alert);
        done({});
    }
};

// What the user typed and what the window was told to show are kept apart: setFields() does not
// change typed, so a test sets that itself before fields() is read. The unnamed last argument of
// setFields() is not recorded.
struct FakeView : KivLoginView {
    KivLoginFields typed;
    QString shownName;
    QStringList shownDomains;
    // Stays at -1 until setFields() is called, unless that call itself passes -1.
    int shownChosen = -1;
    QString shownPassword;
    bool visible = false;
    KivSignInProgress progress;

    KivLoginFields fields() const override { return typed; }
    void setFields(const QString& name, const QStringList& domains, int chosen,
                   const QString& password, bool) override {
        shownName = name;
        shownDomains = domains;
        shownChosen = chosen;
        shownPassword = password;
    }
    void showProgress(const KivSignInProgress& p) override { progress = p; }
    void showWindow() override { visible = true; }
    void hideWindow() override { visible = false; }
    bool isWindowVisible() const override { return visible; }
};
