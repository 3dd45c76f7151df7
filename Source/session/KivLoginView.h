// The sign-in window as its controller sees it.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

struct KivLoginFields {
    QString login;  // as typed: a name, or a full address
    QString password;
    QString domainEntry;  // the chosen list entry, "@domain"
    bool savePassword = false;
};

// Where a sign-in stands, for the window and the status line.
struct KivSignInProgress {
    enum class State { idle, connecting, waiting };
    State state = State::idle;
    int attempt = 0;        // attempts made so far
    int lastResult = -1;    // core result of the last attempt; -1 before the first
    QDateTime nextAttempt;  // while waiting
};

class KivLoginView {
  public:
    virtual ~KivLoginView() = default;
    virtual KivLoginFields fields() const = 0;
    // Shows a name, the domain entries with one chosen (-1: the first), the
    // password and the save-password box.
    virtual void setFields(const QString& name, const QStringList& domainEntries, int chosen,
                           const QString& password, bool savePassword) = 0;
    virtual void showProgress(const KivSignInProgress& progress) = 0;
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
    virtual bool isWindowVisible() const = 0;
};
