// The one owner of the client's long-lived objects: it makes them in start-up
// order, hands them to each other through constructors, runs the start-up
// sequence and destroys them in reverse order. No other code reaches them
// except through what it was given.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

#include "KivBirthdayTimers.h"
#include "KivCommandLine.h"
#include "KivConnection.h"
#include "KivDataRoot.h"
#include "KivLanguage.h"
#include "KivLoginWindowController.h"
#include "KivNotificationCenter.h"
#include "KivPasswordStore.h"
#include "KivSecretStore.h"
#include "KivSettingsController.h"
#include "KivSignInServices.h"
#include "KivStatusButton.h"

class KivAboutWindow;
class KivSettingsWindow;
class KivConnectionSignIn;
class KivLoginWindow;
class KivMainWindow;
class KivMessageBoxAlertPresenter;
class KivSettingsAccountStore;
class KivTrayIcon;

class KivApplicationController : public QObject, public KivSignInPresence {
    Q_OBJECT

  public:
    static constexpr const char* kVersion = "1.0";
    static constexpr const char* kBuild = "091221";

    // `retryInterval`: the time between sign-in attempts (tests shorten it).
    explicit KivApplicationController(
        const KivCommandLine& options,
        std::chrono::milliseconds retryInterval = std::chrono::seconds(3),
        QObject* parent = nullptr);
    ~KivApplicationController() override;

    // The start-up sequence: timers, windows, then the sign-in with the last
    // account (or the sign-in window).
    void applicationDidFinishLaunching();
    // Saves the window frame; called before the event loop ends.
    void applicationWillTerminate();
    // Starts the launcher, which starts the client again once this one has
    // ended, then quits. False when the launcher could not be started.
    bool restartApplication(bool updated);

    const KivDataRoot& dataRoot() const { return dataRoot_; }
    const KivLanguage& sharedLanguage() const { return *language_; }
    KivSettingsController& sharedSettings() { return *settings_; }
    KivAccountStore& accounts();
    KivConnection& sharedConnection() { return *connection_; }
    KivNotificationCenter& notificationCenter() { return center_; }
    KivLoginWindowController& sharedLoginWindow() { return *loginController_; }
    KivLoginWindow& loginWindow() { return *loginWindow_; }
    KivMainWindow& mainWindow() { return *mainWindow_; }
    KivMessageBoxAlertPresenter& alerts() { return *alerts_; }
    int shownStatus() const { return shownStatus_; }

    void goOffline() override;
    void showConnecting() override;
    void closeContactWindows() override;
    void resetOwnRecord() override;
    void showNewAccount() override;
    void signedIn(const QString& account, int status) override;

  private:
    QString text(int number) const { return language_->string(number); }
    KivTextLookup textLookup() const;
    void wireWindows();
    void showStatus(int status, const QString& title);
    QList<KivStatusMenuEntry> statusEntries() const;
    void statusPicked(int tag, const QString& title);
    void progressChanged(const KivSignInProgress& progress);
    void showMainWindow();
    void showAbout();
    void showSettings();
    KivBirthdayOptions birthdayOptions() const;
    KivConnectionConfig connectionConfig() const;

    KivCommandLine options_;
    KivDataRoot dataRoot_;
    std::unique_ptr<KivSecretStore> secrets_;
    std::unique_ptr<KivPasswordStore> passwords_;
    std::unique_ptr<KivSettingsController> settings_;
    std::unique_ptr<KivLanguage> language_;
    std::unique_ptr<KivSettingsAccountStore> accounts_;
    std::unique_ptr<KivMessageBoxAlertPresenter> alerts_;
    KivNotificationCenter center_;
    std::unique_ptr<KivConnection> connection_;
    std::unique_ptr<KivConnectionSignIn> signInLink_;
    std::unique_ptr<KivMainWindow> mainWindow_;
    std::unique_ptr<KivTrayIcon> trayIcon_;
    std::unique_ptr<KivLoginWindowController> loginController_;
    std::unique_ptr<KivLoginWindow> loginWindow_;
    std::unique_ptr<KivBirthdayTimers> birthdayTimers_;
    std::unique_ptr<KivAboutWindow> aboutWindow_;
    std::unique_ptr<KivSettingsWindow> settingsWindow_;
    QTimer progressRefresh_;  // counts the seconds to the next attempt down
    KivSignInProgress progress_;
    int shownStatus_ = 9;
    bool quitting_ = false;
};
