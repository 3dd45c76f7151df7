// The connection facade as the event translation and the status menu see it.
#pragma once

#include "KivConnection.h"
#include "KivPacketProcessor.h"
#include "KivStatusMenuController.h"

class KivConnectionBridge : public KivPacketProcessor::Facade,
                            public KivStatusMenuController::Session {
  public:
    explicit KivConnectionBridge(KivConnection& connection) : connection_(connection) {}

    // KivPacketProcessor::Facade
    void setPingPeriod(unsigned seconds) override { connection_.setPingPeriod(seconds); }
    bool showErrorMessage(int code) override { return connection_.showErrorMessage(code); }
    bool hasRequestWithId(int reqId) override;
    void webSessionReply(int reqId, const std::optional<QString>& ticket) override;

    // KivStatusMenuController::Session
    bool connected() const override { return connection_.connected(); }
    // The core answers a status change with its packet's sequence number: any
    // result from 0 up is a success, which the status menu takes as 0.
    int changeStatus(int status, const QString& title, const QString& description) override {
        const int result = connection_.changeStatus(status, title, description);
        return result > 0 ? 0 : result;
    }
    void disconnect() override { connection_.disconnect(); }
    QString statusTitle(int status) const override { return connection_.statusTitle(status); }

  private:
    KivConnection& connection_;
};
