/*
 * Passes the sign-in controller's calls on to the connection. connect() also delivers a refusal at
 * the start through `done`, so the caller has one place to wait for the result.
 */
#include "KivConnectionSignIn.h"

#include <QPointer>

#include "KivConnection.h"
#include "KivMainThread.h"

bool KivConnectionSignIn::connected() const {
    return connection_.connected();
}

void KivConnectionSignIn::disconnect() {
    connection_.disconnect();
}

void KivConnectionSignIn::connect(const QString& login, const QString& passwd, int status,
                                  const QString& statusTitle, std::function<void(int)> done) {
    const QString title = statusTitle.isEmpty() ? QString() : statusTitle;
    const int started = connection_.connect(login, passwd, status, title, {}, done);
    if (started == DOV_OK || !done) return;
    // The posted call runs later, when the connection may be gone; the QPointer is then null and
    // `done` is not called.
    QPointer<KivConnection> alive(&connection_);
    postToMain([alive, done, started] {
        if (alive) done(started);
    });
}

void KivConnectionSignIn::showErrorMessage(int result) {
    connection_.showErrorMessage(result);
}

void KivConnectionSignIn::openUrlInBrowser(const QString& url) {
    connection_.openUrlInBrowser(url);
}
