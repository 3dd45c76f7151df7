// Sign-in straight on the protocol core: each attempt runs dovConnect on a
// worker thread and hands the result to the main thread.
#pragma once

#include <QString>

#include <memory>
#include <thread>

#include "KivCommandLine.h"
#include "KivSignInServices.h"
#include "improto.h"

class KivCoreSignInLink : public KivSignInConnection {
  public:
    KivCoreSignInLink(const KivHostPort& broker, const KivHostPort& server);
    ~KivCoreSignInLink() override;

    bool connected() const override { return connected_; }
    void disconnect() override;
    void connect(const QString& login, const QString& passwd, int status,
                 const QString& statusTitle, std::function<void(int)> done) override;
    void showErrorMessage(int) override {}
    void openUrlInBrowser(const QString& url) override;

  private:
    TDovConnection* pcon_ = nullptr;
    bool connected_ = false;
    std::thread worker_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
