// The session layer as the application puts it together, against a stand-in
// at 127.0.0.1:port: the connection facade, the event translation and
// handling, the status menu, the mail panel, the contact list and the
// sign-in sequence with its retries. What a test watches is counted here.
#pragma once

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "KivAlertPresenter.h"
#include "KivConnection.h"
#include "KivConnectionBridge.h"
#include "KivConnectionSignIn.h"
#include "KivContactListController.h"
#include "KivContactListEvents.h"
#include "KivEventsHandler.h"
#include "KivLoginWindowController.h"
#include "KivNotificationCenter.h"
#include "KivPacketProcessor.h"
#include "KivPersonalBlogController.h"
#include "KivSignInServices.h"
#include "KivStatusMenuController.h"

// Plays three parts for the controllers it owns: sign-in presence, account store and alert
// presenter. Tests read its public members and counters directly.
class KivSessionRig : public KivSignInPresence, public KivAccountStore, public KivAlertPresenter {
  public:
    // Only builds the objects; the rig stays offline until a test calls signIn().
    KivSessionRig(int port, const QString& account, const QString& password,
                  KivNetworkReachability* reachability = nullptr);
    ~KivSessionRig() override;

    // Enters through the status menu, not the login controller, so the menu takes part in the
    // sign-in as well.
    void signIn() { statusMenu->loginWithAccountMenuItemPressed(nullptr); }
    // A connection alone is not enough: the contacts must have been loaded too.
    bool signedIn() const { return connection->connected() && processor->isContactsLoaded(); }

    // KivSignInPresence
    void goOffline() override { statusMenu->goToOffline(); }
    void showConnecting() override { statusMenu->changeStatus(8, false); }
    void closeContactWindows() override {}
    void resetOwnRecord() override { personalData.reset(); }
    void showNewAccount() override {}
    void signedIn(const QString& account, int status) override;

    // KivAccountStore, in memory
    QString lastAccount() const override { return lastAccount_; }
    void setLastAccount(const QString& account) override { lastAccount_ = account; }
    QString accountValue(const QString& account, const QString& key) const override {
        return values_.value(account + '/' + key);
    }
    void setAccountValue(const QString& account, const QString& key,
                         const QString& value) override {
        values_.insert(account + '/' + key, value);
    }
    void readPassword(const QString& account, std::function<void(const QString&)> done) override {
        // Calls back before returning; an unknown account gives an empty password.
        done(passwords_.value(account));
    }
    void savePassword(const QString& account, const QString& password) override {
        passwords_.insert(account, password);
    }
    void removePassword(const QString& account) override { passwords_.remove(account); }

    // KivAlertPresenter: alerts are noted and dismissed.
    void present(const KivAlert& alert, std::function<void(const KivAlertAnswer&)> done) override {
        alerts << alert.text;
        // Answers within the call, so no sequence is left waiting for someone to close the alert.
        done({-1, false});
    }

    QTemporaryDir dir;
    // Built from dir, so dir has to be declared above it.
    KivDataRoot root{dir.path()};
    KivNotificationCenter center;
    KivContactData personalData;
    // Keep the order from here on: later objects are given references to earlier ones, and
    // destruction runs backwards, except that the destructor resets the connection first.
    std::unique_ptr<KivConnection> connection;
    std::unique_ptr<KivConnectionSignIn> signInLink;
    std::unique_ptr<KivConnectionBridge> bridge;
    std::unique_ptr<KivContactListController> contactList;
    std::unique_ptr<KivContactListEvents> contactEvents;
    std::unique_ptr<KivPersonalBlogController> blog;
    std::unique_ptr<KivStatusMenuController> statusMenu;
    std::unique_ptr<KivLoginWindowController> login;
    std::unique_ptr<KivEventsHandler> handler;
    std::unique_ptr<KivPacketProcessor> processor;

    // Read through a hook whenever the handler asks, so a test can change it between events.
    KivEventsHandler::Options options;
    // Rises with each listLoaded signal: 1 after the first sign-in, 2 after one reconnect.
    int listsLoaded = 0;
    // Counts calls of the status menu's sign-in hook, not sessions that came about.
    int signIns = 0;
    QStringList messages;  // texts received, in order
    QStringList alerts;
    // Called when a contact authorized us.
    std::function<void(KivContactViewController&)> onAuthorized;

  private:
    QString lastAccount_;
    QHash<QString, QString> values_;
    QHash<QString, QString> passwords_;
};
