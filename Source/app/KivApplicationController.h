// The one owner of the client's long-lived objects: it makes them in start-up
// order, hands them to each other through constructors and small hooks, runs
// the start-up sequence and destroys them in reverse order. Nothing else
// reaches them except through what it was given; the shared instances are
// the accessors named shared...
#pragma once

#include <QObject>

#include <chrono>
#include <memory>

#include "KivBirthdayTimers.h"
#include "KivCommandLine.h"
#include "KivConnection.h"
#include "KivConnectionBridge.h"
#include "KivConnectionSignIn.h"
#include "KivContactData.h"
#include "KivContactListController.h"
#include "KivContactListEvents.h"
#include "KivContactListModel.h"
#include "KivConversationRegistry.h"
#include "KivDataRoot.h"
#include "KivEventsHandler.h"
#include "KivHistorySearchIndex.h"
#include "KivHistoryStore.h"
#include "KivLanguage.h"
#include "KivLoginWindowController.h"
#include "KivMessageWindowController.h"
#include "KivNotificationCenter.h"
#include "KivPacketProcessor.h"
#include "KivPasswordStore.h"
#include "KivPersonalBlogController.h"
#include "KivSecretStore.h"
#include "KivSessionMonitor.h"
#include "KivSettingsController.h"
#include "KivSignInServices.h"
#include "KivSmilesSetController.h"
#include "KivStatusMenuController.h"

class KivAboutWindow;
class KivContactActions;
class KivDirectorySearch;
class KivHistoryWindows;
class KivSideServices;
class KivLoginWindow;
class KivMainWindow;
class KivMessageWindow;
class KivMessageBoxAlertPresenter;
class KivSettingsAccountStore;
class KivSettingsWindow;
class KivSignInProgressNote;
class KivStatusMenuWidgets;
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

    // The start-up sequence: timers, system events, windows, then the sign-in
    // with the last account (or the sign-in window).
    void applicationDidFinishLaunching();
    // Saves the window frame and ends the session; before the loop ends.
    void applicationWillTerminate();
    // Starts the launcher, which starts the client again once this one has
    // ended, then quits. False when the launcher could not be started.
    bool restartApplication(bool updated);
    // Starting at login: the desktop's autostart entry for this program (with
    // this run's data root), written or removed.
    void launchOnStartup(bool launch);
    // Asked to come to the front again (a second start): the next unseen
    // event's conversation when there is one, else the main window.
    void applicationReopened();
    // A status change asked while offline: sign in with it.
    void connectWithStatus(int status, const QString& title, const QString& description);

    const KivDataRoot& dataRoot() const { return dataRoot_; }
    KivSettingsController& sharedSettings() { return *settings_; }
    const KivLanguage& sharedLanguage() const { return *language_; }
    KivConnection& sharedConnection() { return *connection_; }
    KivContactListController& sharedContactsContainer() { return *contacts_; }
    KivContactData& personalData() { return personalData_; }
    KivStatusMenuController& statusMenu() { return *statusMenu_; }
    KivPersonalBlogController& blog() { return *blog_; }
    KivLoginWindowController& sharedLoginWindow() { return *loginController_; }
    KivLoginWindow& loginWindow() { return *loginWindow_; }
    KivMainWindow& mainWindow() { return *mainWindow_; }
    // The message window, once a conversation was opened.
    KivMessageWindow* messageWindow() const { return messageWindow_.get(); }
    KivMessageWindowController* messageWindowController() const {
        return messageWindowController_.get();
    }
    KivMessageBoxAlertPresenter& alerts() { return *alerts_; }
    KivAccountStore& accounts();
    KivContactActions& contactActions() { return *contactActions_; }
    // The signed-in account's history and search windows (none before).
    KivHistoryWindows* historyWindows() const { return historyWindows_.get(); }

    // KivSignInPresence: what signing in does to the rest of the session.
    void goOffline() override;
    void showConnecting() override;
    void closeContactWindows() override;
    void resetOwnRecord() override;
    void showNewAccount() override;
    void signedIn(const QString& account, int status) override;

  private:
    QString text(int number) const { return language_->string(number); }
    KivTextLookup textLookup() const;
    KivConnectionConfig connectionConfig() const;
    KivContactListOptions contactListOptions() const;
    KivServiceHosts serviceHosts() const;
    void showDirectorySearch();
    void makeSession(std::chrono::milliseconds retryInterval);
    void makeWindows();
    void wireWindows();
    void showMainWindow();
    void showAbout();
    void showSettings();
    // The account's conversations, made anew when another account signs in.
    void makeConversations(const QString& account);
    // The account's history files, their search index and windows.
    void makeHistory(const QString& account);
    void dropHistory();
    void showHistory(const QString& contactKey);
    // A contact by its e-mail, or by its phone when it has none.
    KivContactViewController* contactWithKey(const QString& key) const;
    // Brings the contact's conversation forward in the message window.
    void openConversation(KivContactViewController& contact);
    bool conversationInFront(const KivMessageWindowContentController& conversation) const;
    void saveScreenshotWhenListed();

    KivCommandLine options_;
    KivDataRoot dataRoot_;
    std::unique_ptr<KivSecretStore> secrets_;
    std::unique_ptr<KivPasswordStore> passwords_;
    std::unique_ptr<KivSettingsController> settings_;
    std::unique_ptr<KivLanguage> language_;
    std::unique_ptr<KivSettingsAccountStore> accounts_;
    KivNotificationCenter center_;
    std::unique_ptr<KivMessageBoxAlertPresenter> alerts_;
    KivContactData personalData_;
    std::unique_ptr<KivConnection> connection_;
    std::unique_ptr<KivConnectionBridge> bridge_;
    std::unique_ptr<KivConnectionSignIn> signInLink_;
    std::unique_ptr<KivContactListController> contacts_;
    std::unique_ptr<KivPersonalBlogController> blog_;
    std::unique_ptr<KivStatusMenuController> statusMenu_;
    std::unique_ptr<KivLoginWindowController> loginController_;
    std::unique_ptr<KivContactListEvents> eventsContacts_;
    std::unique_ptr<KivEventsHandler> eventsHandler_;
    std::unique_ptr<KivPacketProcessor> packetProcessor_;
    std::unique_ptr<KivSessionMonitor> sessionMonitor_;
    std::unique_ptr<KivBirthdayTimers> birthdayTimers_;
    std::unique_ptr<KivMainWindow> mainWindow_;
    std::unique_ptr<KivTrayIcon> trayIcon_;
    std::unique_ptr<KivStatusMenuWidgets> statusWidgets_;
    std::unique_ptr<KivLoginWindow> loginWindow_;
    std::unique_ptr<KivSignInProgressNote> progressNote_;
    std::unique_ptr<KivAboutWindow> aboutWindow_;
    std::unique_ptr<KivSettingsWindow> settingsWindow_;
    KivSmilesSetController smiles_;
    std::unique_ptr<KivConversationRegistry> conversations_;
    std::unique_ptr<KivMessageWindowController> messageWindowController_;
    std::unique_ptr<KivMessageWindow> messageWindow_;
    std::unique_ptr<KivContactActions> contactActions_;
    std::unique_ptr<KivDirectorySearch> directorySearch_;
    std::unique_ptr<KivHistoryStore> historyStore_;
    std::unique_ptr<KivHistorySearchIndex> historyIndex_;
    std::unique_ptr<KivHistoryWindows> historyWindows_;
    std::unique_ptr<KivSideServices> sideServices_;
};
