/*
 * Starts a dbus-daemon of its own for tests, with its configuration and socket in a temporary
 * directory, and hands out connections to it. The constructor writes the configuration, starts the
 * daemon and reads the address it prints; connecting, exporting and waiting for names all depend
 * on that address. Connection names are remembered so that the destructor can close them.
 */
#include "KivPrivateSessionBus.h"

#include "KivTestWait.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QUuid>

using namespace std::chrono_literals;

namespace {

// A session-type bus that lets everyone own and call everything, and knows
// no service files, so that nothing starts by activation.
QByteArray busConfiguration(const QString& directory) {
    // With unix:dir the daemon chooses a socket name inside the directory itself, so the real
    // address is known only from its output.
    return QStringLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:dir=%1</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n")
        .arg(directory)
        .toUtf8();
}

}  // namespace

KivPrivateSessionBus::KivPrivateSessionBus() {
    if (!directory_.isValid()) {
        error_ = QStringLiteral("no temporary directory");
        return;
    }
    const QString configPath = directory_.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(busConfiguration(directory_.path())) < 0) {
        error_ = QStringLiteral("cannot write %1").arg(configPath);
        return;
    }
    config.close();
    // With --nofork the daemon stays the direct child, so stop() reaches it. The 1 in
    // --print-address is the file descriptor, standard output, which is read below.
    if (!daemon_.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
             QStringLiteral("--config-file=") + configPath, QStringLiteral("--print-address=1")})) {
        error_ = daemon_.error();
        return;
    }
    address_ = daemon_.readLine(10s);
    if (address_.isEmpty()) {
        error_ = QStringLiteral("dbus-daemon printed no address: ") +
                 QString::fromUtf8(daemon_.process().readAllStandardError());
        daemon_.stop();
    }
}

KivPrivateSessionBus::~KivPrivateSessionBus() {
    // Connections close before the daemon ends, so none of them is left on a bus that has gone.
    for (const QString& name : connectionNames_) QDBusConnection::disconnectFromBus(name);
    daemon_.stop();
}

QDBusConnection KivPrivateSessionBus::connect(const QString& name) {
    // Qt keeps connections by name process-wide: make the name this bus's own.
    const QString unique = name + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128);
    connectionNames_.append(unique);
    return QDBusConnection::connectToBus(address_, unique);
}

void KivPrivateSessionBus::exportAsSessionBus() const {
    // Qt opens its shared session connection once and keeps it, so this must run before the first
    // use of QDBusConnection::sessionBus() in the process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
}

void KivPrivateSessionBus::exportAsSystemBus() const {
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
}

bool KivPrivateSessionBus::waitForName(const QString& name, std::chrono::milliseconds limit) {
    // Each call opens another "watch" connection, which stays open until the destructor runs.
    QDBusConnection bus = connect(QStringLiteral("watch"));
    if (!bus.isConnected()) return false;
    return kivtest::waitUntil([&] { return bus.interface()->isServiceRegistered(name).value(); },
                              limit);
}
