// The user's own presence: which statuses the menus offer, how a picked one
// reaches the server and the window, automatic away, going offline, and the
// account menus. The widgets are the window's; this keeps the logic.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "KivAlertPresenter.h"
#include "KivContactData.h"
#include "KivDataRoot.h"
#include "KivLoginWindowController.h"
#include "KivStatusMenuItem.h"
#include "KivStatusMenuView.h"
#include "KivTextLookup.h"

class KivStatusMenuController {
  public:
    // Fixed entries of the status menus.
    enum Tag {
        TagOnline = 1010,
        TagFreeForChat = 1011,
        TagAway = 1012,
        TagInvisible = 1013,
        TagDoNotDisturb = 1014,
        TagOffline = 1015,
        TagMarker = KivStatusMenuItem::kMarkerTag,
    };

    // What the status needs of the session (the connection facade).
    class Session {
      public:
        virtual ~Session() = default;
        virtual bool connected() const = 0;
        // 0 on success; while offline the facade signs in with the status.
        virtual int changeStatus(int status, const QString& title, const QString& description) = 0;
        virtual void disconnect() = 0;
        // The language title of a base status; empty for others.
        virtual QString statusTitle(int status) const = 0;
    };

    // The rest of the application, reached through small hooks.
    struct Hooks {
        // The stored account values ("lastStatus", "lastStatusTitle").
        std::function<void(const QString& account, const QString& key, const QString& value)>
            storeAccountValue;
        // The stored accounts, for the account menus.
        std::function<QStringList()> accounts;
        // The sign-in sequence: an account's status (account set) or a status
        // picked while offline; null item: the stored status.
        std::function<void(const KivSignInMenuItem* item)> signIn;
        // Shows the empty sign-in window, with the status of `item` if given.
        std::function<void(const KivStatusMenuItem* item)> showNewAccount;
        // Stops applying contact events (the list is gone with the session).
        std::function<void()> detachContactList;
        // When the list had been loaded: every contact offline, controls off.
        std::function<void()> contactsOffline;
        QString applicationName;
    };

    KivStatusMenuController(Session& session, KivContactData& personalData, const KivDataRoot& root,
                            KivAlertPresenter& alerts, KivTextLookup text, Hooks hooks);

    void setView(KivStatusMenuView* view);

    static std::optional<int> statusForTag(int tag);

    void fillStatusMenu();
    void fillStatusTrayMenu();
    // The entries the status menus show: fixed ones and the active custom
    // statuses between the markers.
    QList<KivStatusMenuItem> statusMenuItems() const;

    void changeStatusMenuItemPressed(const KivStatusMenuItem& item);
    void changeStatus(int status, bool store);
    void goToAway(bool away);
    void goToOffline();
    void changeStatusTitle(const QString& title);
    void changeStatusDescription(const QString& text, bool store);
    void onEndStatusEditing(const QString& text);

    void fillAccounts();
    QList<KivAccountMenuEntry> accountMenus() const;
    // An account's status entry, a status picked while offline, or null for
    // the stored status.
    void loginWithAccountMenuItemPressed(const KivStatusMenuItem* item,
                                         const QString& account = {});
    void removeAccountMenuItemPressed(const QString& account);
    void addNewAccountMenuItemPressed(const KivStatusMenuItem* item);
    void editStatusMenuItemPressed();
    // The sign-in window reports a completed sign-in: the own record takes
    // the account and the status it signed in with, which is shown and
    // stored, and the entries that need a session come back.
    void loginCompleted(const QString& account, int status);
    // Off while a contact list is being applied.
    void setStatusButtonEnabled(bool enabled);

    bool autoaway() const { return autoaway_; }
    // The title of a base status, as the session names it.
    QString statusTitle(int status) const { return session_.statusTitle(status); }

  private:
    QString ownAccount() const;
    QString titleForStatus(int status) const;
    void detachAndShowOffline();

    Session& session_;
    KivContactData& personalData_;
    const KivDataRoot& root_;
    KivAlertPresenter& alerts_;
    KivTextLookup text_;
    Hooks hooks_;
    KivStatusMenuView* view_ = nullptr;

    bool autoaway_ = false;
    int oldStatus_ = 0;
    QString oldStatusTitle_;
};
