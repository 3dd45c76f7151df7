// The connection facade as the status menu sees it.
#pragma once

#include "KivConnection.h"
#include "KivStatusMenuController.h"

class KivConnectionBridge : public KivStatusMenuController::Session {
  public:
    explicit KivConnectionBridge(KivConnection& connection) : connection_(connection) {}

    bool connected() const override { return connection_.connected(); }
    int changeStatus(int status, const QString& title, const QString& description) override {
        return connection_.changeStatus(status, title, description);
    }
    void disconnect() override { connection_.disconnect(); }
    QString statusTitle(int status) const override { return connection_.statusTitle(status); }

  private:
    KivConnection& connection_;
};
