// Signing in through the connection facade: what the sign-in controller
// needs of it.
#pragma once

#include "KivConnection.h"
#include "KivSignInServices.h"

// Adapts a KivConnection to the interface the sign-in controller works against, forwarding each
// call to it. Only a reference is held, so the connection must outlive this object. An attempt
// refused at once is also answered through `done`.
class KivConnectionSignIn : public KivSignInConnection {
  public:
    explicit KivConnectionSignIn(KivConnection& connection) : connection_(connection) {}

    bool connected() const override { return connection_.connected(); }
    void disconnect() override { connection_.disconnect(); }
    void connect(const QString& login, const QString& passwd, int status,
                 const QString& statusTitle, std::function<void(int)> done) override;
    void showErrorMessage(int result) override { connection_.showErrorMessage(result); }
    void openUrlInBrowser(const QString& url) override { connection_.openUrlInBrowser(url); }

  private:
    KivConnection& connection_;
};
