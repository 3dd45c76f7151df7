/*
 * Runs python3-dbusmock as a child process on a private bus and sends it blocking calls over a
 * connection of its own. The constructor does the whole start, and each failing step records an
 * error and returns, so started() turns true only after the service name has appeared. Calls to
 * the control interface take the same path as calls to the mocked service.
 */
#include "KivDbusMock.h"

using namespace std::chrono_literals;

KivDbusMock::KivDbusMock(KivPrivateSessionBus& bus, const QString& templateName,
                         const QString& busName, const QString& parametersJson)
    : bus_(bus.connect(QStringLiteral("mock-control"))), busName_(busName) {
    if (!bus.started()) {
        error_ = bus.error();
        return;
    }
    // The template picks the bus type; both variables point at the private bus.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"),
                          QStringLiteral("--template"), templateName};
    if (!parametersJson.isEmpty()) arguments << QStringLiteral("--parameters") << parametersJson;
    // The distribution's interpreter, which has the dbusmock module.
    if (!mock_.start(QStringLiteral("/usr/bin/python3"), arguments, environment)) {
        error_ = mock_.error();
        return;
    }
    // A running process is not yet a usable service; calls can reach it only once it owns its
    // name.
    if (!bus.waitForName(busName, 20s)) {
        error_ = QStringLiteral("dbusmock did not take %1: %2")
                     .arg(busName, QString::fromUtf8(mock_.process().readAllStandardError()));
        mock_.stop();
        return;
    }
    started_ = true;
}

QDBusMessage KivDbusMock::control(const QString& path, const QString& method,
                                  const QVariantList& arguments) {
    return call(path, QStringLiteral("org.freedesktop.DBus.Mock"), method, arguments);
}

QDBusMessage KivDbusMock::call(const QString& path, const QString& interface, const QString& method,
                               const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(busName_, path, interface, method);
    message.setArguments(arguments);
    // Blocks for at most 10 seconds; a timeout comes back as an error message, not as an
    // exception.
    return bus_.call(message, QDBus::Block, 10000);
}
