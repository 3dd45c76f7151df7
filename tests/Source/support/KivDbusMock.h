// A stand-in for a system service that has no test mode of its own (the
// login manager, the network manager): python3-dbusmock with one of its
// templates, on a private bus, ended with the fixture.
#pragma once

#include "KivPrivateSessionBus.h"
#include "KivTestProcess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>

class KivDbusMock {
  public:
    // `templateName` as dbusmock knows it ("logind", "networkmanager");
    // `busName` is the name the template takes, awaited before returning.
    // `parametersJson`: the template's parameters, empty for its defaults.
    KivDbusMock(KivPrivateSessionBus& bus, const QString& templateName, const QString& busName,
                const QString& parametersJson = {});

    bool started() const { return started_; }
    const QString& error() const { return error_; }

    // Calls `method` of the mock control interface on `path` and waits for
    // the answer (an error message on failure).
    QDBusMessage control(const QString& path, const QString& method,
                         const QVariantList& arguments = {});
    // Calls any method of the mocked service and waits for the answer.
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {});

  private:
    QDBusConnection bus_;
    QString busName_;
    kivtest::TestProcess mock_;
    bool started_ = false;
    QString error_;
};
