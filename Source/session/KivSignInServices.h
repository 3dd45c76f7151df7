// What signing in needs of the rest of the application, in three narrow
// pieces: the connection, the stored account values, and the session's other
// parts (status menu, contact list, mail panel, own record). The application
// controller answers them with the real classes; tests with small fakes.
#pragma once

#include <QString>

#include <functional>

class KivSignInConnection {
  public:
    virtual ~KivSignInConnection() = default;
    virtual bool connected() const = 0;
    virtual void disconnect() = 0;
    // One attempt, run off the main thread; `done` is called on the main thread
    // with the core result (0 signed in, negative a core error code).
    virtual void connect(const QString& login, const QString& passwd, int status,
                         const QString& statusTitle, std::function<void(int)> done) = 0;
    // The error alert for a core result (nothing for 0 and codes without one).
    virtual void showErrorMessage(int result) = 0;
    // Opens a page of the service in the browser, signed in when the session is up.
    virtual void openUrlInBrowser(const QString& url) = 0;
};

class KivAccountStore {
  public:
    virtual ~KivAccountStore() = default;
    virtual QString lastAccount() const = 0;
    virtual void setLastAccount(const QString& account) = 0;
    // Values of the account's own data file ("lastStatus", "lastStatusTitle").
    virtual QString accountValue(const QString& account, const QString& key) const = 0;
    virtual void setAccountValue(const QString& account, const QString& key,
                                 const QString& value) = 0;
    // The saved password, answered on the main thread (the secret store may
    // take a while); empty when none is saved or it cannot be read.
    virtual void readPassword(const QString& account,
                              std::function<void(const QString& password)> done) = 0;
    virtual void savePassword(const QString& account, const QString& password) = 0;
    virtual void removePassword(const QString& account) = 0;
};

class KivSignInPresence {
  public:
    virtual ~KivSignInPresence() = default;
    // Signs out and shows the offline status.
    virtual void goOffline() = 0;
    // Shows the connecting status (not stored) and the list's connecting state.
    virtual void showConnecting() = 0;
    // Another account is about to sign in: close every contact window and drop
    // the unseen events.
    virtual void closeContactWindows() = 0;
    virtual void resetOwnRecord() = 0;
    // No account is known yet: offer a new one.
    virtual void showNewAccount() = 0;
    // The session is up: the mail panel, the own record and the updater learn
    // the account and its status.
    virtual void signedIn(const QString& account, int status) = 0;
};
