// A private D-Bus message bus for one test: its own dbus-daemon in a temporary
// directory, no activatable services, ended with the fixture. A test uses one
// as its session bus and, where a service lives on the system bus, a second
// one in that role. Nothing ever reaches the machine's own buses.
#pragma once

#include "KivTestProcess.h"

#include <QDBusConnection>
#include <QString>
#include <QTemporaryDir>

#include <chrono>

class KivPrivateSessionBus {
  public:
    KivPrivateSessionBus();
    ~KivPrivateSessionBus();
    KivPrivateSessionBus(const KivPrivateSessionBus&) = delete;
    KivPrivateSessionBus& operator=(const KivPrivateSessionBus&) = delete;

    bool started() const { return !address_.isEmpty(); }
    const QString& error() const { return error_; }
    const QString& address() const { return address_; }

    // A connection of this test to the bus, under a name unique to this bus.
    QDBusConnection connect(const QString& name = QStringLiteral("test"));

    // Points the process's session or system bus variable here, for libraries
    // that open the bus themselves. Call before the library first uses it.
    void exportAsSessionBus() const;
    void exportAsSystemBus() const;

    // True as soon as `name` has an owner on this bus.
    bool waitForName(const QString& name,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));

  private:
    QTemporaryDir directory_;
    kivtest::TestProcess daemon_;
    QString address_;
    QString error_;
    QStringList connectionNames_;
};
