// Small stand-ins for what the presence controllers talk to: a session that
// records the statuses sent, a view that keeps what it was shown, an alert
// presenter that answers with a chosen button.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

#include "KivAlertPresenter.h"
#include "KivStatusMenuController.h"
#include "KivStatusMenuView.h"

// Lets the presence controllers run without a server, windows or dialogs. The controller under
// test calls the session, view and alert fakes through their interfaces, and each call leaves its
// arguments or a count in public fields that the test reads afterwards. Answers are set beforehand
// through public fields too, such as the session's result or the alert's button. Everything
// happens inside the call itself, so results can be checked as soon as the controller returns.
struct SentStatus {
    int status;
    QString title;
    QString description;
    bool operator==(const SentStatus&) const = default;
};

class FakeSession : public KivStatusMenuController::Session {
  public:
    bool connected() const override { return connected_; }
    int changeStatus(int status, const QString& title, const QString& description) override {
        // The request is recorded before the result is given, so a refused change still appears in
        // sent. An empty list therefore means that the controller did not ask at all.
        sent.push_back({status, title, description});
        return result;
    }
    void disconnect() override {
        ++disconnects;
        // Later calls to connected() answer false, as a controller would see after a real
        // sign-out.
        connected_ = false;
    }
    QString statusTitle(int status) const override {
        // Status 9 is offline and gets an empty title; others are numbered, so status 2 gives
        // "title 2".
        return status == 9 ? QString() : QStringLiteral("title %1").arg(status);
    }

    bool connected_ = true;
    // Zero accepts a change; the tests set negative values to have it refused.
    int result = 0;
    int disconnects = 0;
    std::vector<SentStatus> sent;
};

// Keeps just the latest value of each kind, so a test sees the final state and not the steps to
// it. The two counters are the exception, as a close or open request leaves no other trace.
class FakeStatusView : public KivStatusMenuView {
  public:
    void showStatus(const QString& image, const QString& title) override {
        statusImage = image;
        statusTitle = title;
    }
    void showTrayStatus(const QString& image, const QString& toolTip) override {
        trayImage = image;
        trayToolTip = toolTip;
    }
    void setStatusButtonEnabled(bool enabled) override { buttonEnabled = enabled; }
    void setStatusMenu(const QList<KivStatusMenuItem>& items) override { menu = items; }
    void setTrayStatusMenu(const QList<KivStatusMenuItem>& items) override { trayMenu = items; }
    void showStatusDescription(const QString& text, bool placeholder) override {
        description = text;
        descriptionPlaceholder = placeholder;
    }
    void setAccountMenus(const QList<KivAccountMenuEntry>& accounts) override {
        accountMenus = accounts;
    }
    void setSessionMenusEnabled(bool enabled) override { sessionMenus = enabled; }
    void setMainWindowTitle(const QString& title) override { windowTitle = title; }
    void closeSessionWindows() override { ++closedWindows; }
    void openStatusEditor() override { ++editorOpened; }

    QString statusImage, statusTitle, trayImage, trayToolTip, description, windowTitle;
    bool descriptionPlaceholder = false;
    // The button starts disabled and the session menus start enabled, the reverse of what sign-out
    // must show, so a missing call is noticed.
    bool buttonEnabled = false;
    bool sessionMenus = true;
    int closedWindows = 0;
    int editorOpened = 0;
    QList<KivStatusMenuItem> menu, trayMenu;
    QList<KivAccountMenuEntry> accountMenus;
};

class AnsweringAlerts : public KivAlertPresenter {
  public:
    void present(const KivAlert& alert, std::function<void(const KivAlertAnswer&)> done) override {
        shown.push_back(alert);
        // The callback runs before present() returns, and the alert is already in shown by then.
        // It is called without a check, so callers must pass a real function.
        done({button, false});
    }
    int button = 0;
    std::vector<KivAlert> shown;
};

// Language texts as "#number", with the formats the controllers fill.
inline QString fakeText(uint16_t number) {
    // These two texts are formats that the controllers fill in. A plain "#2020" would have no
    // place for the argument, and the tests could not see what was inserted.
    switch (number) {
        case 2020:
            return QStringLiteral("Status: %@");
        case 2015:
            return QStringLiteral("From %@: %@");
        default:
            return QStringLiteral("#%1").arg(number);
    }
}
