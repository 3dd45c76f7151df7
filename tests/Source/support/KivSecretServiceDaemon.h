// A real Secret Service for one test process: gnome-keyring on a private
// session bus, with a fresh login keyring in a temporary home, unlocked by a
// known password. The process's session bus variable points at it, so start
// it before anything opens the session bus; the secret library keeps its bus
// connection for the life of the process.
#pragma once

#include "KivPrivateSessionBus.h"
#include "KivTestProcess.h"

#include <QString>
#include <QTemporaryDir>

namespace kivtest {

class SecretServiceDaemon {
  public:
    SecretServiceDaemon();
    SecretServiceDaemon(const SecretServiceDaemon&) = delete;
    SecretServiceDaemon& operator=(const SecretServiceDaemon&) = delete;

    // Empty when the service runs; otherwise why it does not.
    const QString& failure() const { return failure_; }

  private:
    QString start();

    KivPrivateSessionBus bus_;
    QTemporaryDir home_;
    TestProcess keyring_;
    QString failure_;
};

}  // namespace kivtest
