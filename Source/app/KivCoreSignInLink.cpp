/*
 * Sets the core's hosts up once, then runs one connect attempt at a time on worker_. The result
 * travels back to the main thread, where connected_ is updated before `done` is called.
 */
#include "KivCoreSignInLink.h"

#include <QDesktopServices>
#include <QUrl>

#include "KivMainThread.h"
#include "core_settings.h"

KivCoreSignInLink::KivCoreSignInLink(const KivHostPort& broker, const KivHostPort& server) {
    if (broker.isSet()) {
        dovSetBrokerHost(broker.host.toUtf8().constData());
        dovSetBrokerPorts(broker.port, broker.port);
    }
    pcon_ = server.isSet()
                ? dovInit(server.host.toUtf8().constData(), server.port, PROXY_TYPE_NONE, nullptr)
                : dovInit(nullptr, 0, PROXY_TYPE_NONE, nullptr);
}

// The join must come before dovFree(), since the worker uses the connection until dovConnect()
// returns. A result still queued after that finds the shared flag false and touches nothing here.
KivCoreSignInLink::~KivCoreSignInLink() {
    *alive_ = false;
    if (worker_.joinable()) worker_.join();
    if (pcon_) dovFree(pcon_);
}

void KivCoreSignInLink::disconnect() {
    if (pcon_ && connected_) dovDisconnect(pcon_);
    connected_ = false;
}

void KivCoreSignInLink::connect(const QString& login, const QString& passwd, int status,
                                const QString& statusTitle, std::function<void(int)> done) {
    // Assigning to a thread that is still joinable would terminate the program, so the previous
    // attempt is waited for first.
    if (worker_.joinable()) worker_.join();
    const QByteArray user = login.toUtf8();
    const QByteArray password = passwd.toUtf8();
    const QByteArray title = statusTitle.toUtf8();
    TDovConnection* pcon = pcon_;
    auto alive = alive_;
    worker_ = std::thread([this, pcon, user, password, title, status, done, alive] {
        // Status 7 goes out as 0x80000001, the others unchanged.
        const int result =
            pcon ? dovConnect(pcon, user.constData(), password.constData(),
                              static_cast<unsigned>(status == 7 ? 0x80000001u : status),
                              status == 1 ? "STATUS_ONLINE" : "STATUS_AWAY", title.constData(),
                              nullptr, 0x17, "", "ru", "", 30)
                 : -1;
        postToMain([this, result, done, alive] {
            if (!*alive) return;
            connected_ = result == 0;
            done(result);
        });
    });
}

void KivCoreSignInLink::openUrlInBrowser(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}
