/*
 * Brings the keyring up inside the constructor and keeps the outcome as a text, empty on success.
 * The order matters: bus, home, daemon, password, then the wait for the service's name. The bus
 * address is exported last, so a failed start leaves this process's own bus variable as it was.
 */
#include "KivSecretServiceDaemon.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

using namespace std::chrono_literals;

namespace kivtest {

// failure_ is declared last, so the bus, the home and the process object already exist when
// start() uses them.
SecretServiceDaemon::SecretServiceDaemon() : failure_(start()) {}

QString SecretServiceDaemon::start() {
    if (!bus_.started()) return bus_.error();
    if (!home_.isValid()) return QStringLiteral("no temporary home");
    const QString runtime = home_.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (!keyring_.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                         QStringLiteral("--components=secrets")},
                        environment))
        return keyring_.error();
    keyring_.process().write("known password");
    // Closing the channel marks the end of the password input.
    keyring_.process().closeWriteChannel();
    if (!bus_.waitForName(QStringLiteral("org.freedesktop.secrets"), 20s))
        return QString::fromUtf8(keyring_.process().readAllStandardError());
    bus_.exportAsSessionBus();
    return {};
}

}  // namespace kivtest
