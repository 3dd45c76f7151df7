// The sign-in controller's view of the connection facade.
#pragma once

#include "KivSignInServices.h"

class KivConnection;

class KivConnectionSignIn : public KivSignInConnection {
  public:
    explicit KivConnectionSignIn(KivConnection& connection) : connection_(connection) {}

    bool connected() const override;
    void disconnect() override;
    // A sign-in the facade refuses at once still answers through `done`, on
    // the main thread and after this returns.
    void connect(const QString& login, const QString& passwd, int status,
                 const QString& statusTitle, std::function<void(int)> done) override;
    void showErrorMessage(int result) override;
    void openUrlInBrowser(const QString& url) override;

  private:
    KivConnection& connection_;
};
