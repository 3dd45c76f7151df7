// The one owner of the client's long-lived objects: it makes them in start-up
// order, hands them to each other through constructors, runs the start-up
// sequence and destroys them in reverse order.
#pragma once

#include <QObject>

#include <memory>

#include "KivCommandLine.h"
#include "KivDataRoot.h"
#include "KivLanguage.h"
#include "KivLoginWindowController.h"
#include "KivSecretStore.h"
#include "KivSignInServices.h"

class KivSettingsAccountStore;
class KivLoginWindow;
class KivMessageBoxAlertPresenter;

class KivApplicationController : public QObject, public KivSignInPresence {
    Q_OBJECT

  public:
    explicit KivApplicationController(const KivCommandLine& options, QObject* parent = nullptr);
    ~KivApplicationController() override;

    // Runs the start-up sequence: signs in with the last account or shows the
    // sign-in window.
    void applicationDidFinishLaunching();

    QString text(int number) const;
    KivSignInConnection& sharedConnection() { return *connection_; }
    KivAccountStore& sharedSettings();
    const KivLanguage& sharedLanguage() const { return *language_; }
    KivLoginWindowController& sharedLoginWindow() { return *loginController_; }
    KivLoginWindow& loginWindow() { return *loginWindow_; }
    KivMessageBoxAlertPresenter& alerts() { return *alerts_; }
    const KivDataRoot& dataRoot() const { return dataRoot_; }

  private:
    void goOffline() override;
    void showConnecting() override;
    void closeContactWindows() override;
    void resetOwnRecord() override;
    void showNewAccount() override;
    void signedIn(const QString& account, int status) override;

    KivCommandLine options_;
    KivDataRoot dataRoot_;
    std::unique_ptr<KivLanguage> language_;
    std::unique_ptr<KivSecretStore> secrets_;
    std::unique_ptr<KivSettingsAccountStore> settings_;
    std::unique_ptr<KivMessageBoxAlertPresenter> alerts_;
    std::unique_ptr<KivSignInConnection> connection_;
    std::unique_ptr<KivLoginWindowController> loginController_;
    std::unique_ptr<KivLoginWindow> loginWindow_;
};
