#include "KivSingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
constexpr int kConnectLimitMs = 1000;

}  // namespace

KivSingleInstance::KivSingleInstance(const QString& dataRoot, QObject* parent)
    : QObject(parent), socketPath_(socketPathFor(dataRoot)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &KivSingleInstance::serve);
}

QString KivSingleInstance::socketPathFor(const QString& dataRoot) {
    // Qt makes the runtime folder (or checks it is) the user's own, mode 0700.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QByteArray digest =
        QCryptographicHash::hash(QDir::cleanPath(dataRoot).toUtf8(), QCryptographicHash::Sha256);
    return runtime + QLatin1String("/kiv-") + QString::fromLatin1(digest.toHex().left(24));
}

bool KivSingleInstance::claim() {
    if (server_.isListening()) return true;
    if (askRunningInstance()) return false;
    // Nobody answers: a socket file left there belongs to a client that died.
    QLocalServer::removeServer(socketPath_);
    if (server_.listen(socketPath_)) return true;
    // Another start may have won the race just now.
    if (askRunningInstance()) return false;
    error_ = server_.errorString();
    return false;
}

bool KivSingleInstance::askRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kConnectLimitMs)) return false;
    socket.write(kActivate);
    socket.waitForBytesWritten(kConnectLimitMs);
    socket.disconnectFromServer();
    return true;
}

void KivSingleInstance::serve() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // A client gets a second to say its one line; anything else is dropped.
        QTimer::singleShot(kConnectLimitMs, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < kActivate.size() && !socket->canReadLine()) return;
            const QByteArray line = socket->read(kActivate.size());
            socket->abort();
            if (line == kActivate) Q_EMIT activationRequested();
        });
    }
}
