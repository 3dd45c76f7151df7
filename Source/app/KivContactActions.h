// The contact list's menus, dialogs, quick filter and pictures put together
// for the main window: a right click on a contact or a group opens its menu,
// the chosen item runs here (through the contact operations and their
// dialogs), the search field drives the quick filter, and the picture walk
// runs while signed in. What belongs to other windows (conversations,
// profiles, history, web pages, the directory search) is asked for through
// the signals.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "KivTextLookup.h"

class KivAlertPresenter;
class KivAvatarWalk;
class KivConnection;
class KivContactListController;
class KivContactOperations;
class KivContactViewController;
class KivDataRoot;
class KivGroupViewController;
class KivMainWindow;
class KivQuickFilter;
class KivQuickFilterPopup;
class KivRequestWaitingDialog;
class KivVisibilityListModel;
class KivVisibilityListWindow;
class QPoint;

class KivContactActions : public QObject {
    Q_OBJECT
  public:
    struct Services {
        KivConnection* connection = nullptr;
        KivContactListController* list = nullptr;
        KivAlertPresenter* alerts = nullptr;
        KivMainWindow* window = nullptr;
        const KivDataRoot* root = nullptr;
        KivTextLookup text;
        std::function<QString()> ownEmail;
        std::function<QString()> ownNick;
        std::function<QString()> pictureHost;
        // The option that notifies about every contact's status.
        std::function<bool()> popupStatus;
    };

    explicit KivContactActions(Services services, QObject* parent = nullptr);
    ~KivContactActions() override;

    KivContactOperations& operations() { return *operations_; }
    KivAvatarWalk& avatars() { return *avatars_; }
    KivQuickFilter& quickFilter() { return *filter_; }
    // The visibility lists (made on first use).
    void showVisibilityLists();

    // Runs a contact menu item (`checked`: the item's state after the click).
    void performAction(KivContactViewController* contact, int action, bool checked);
    void performGroupAction(KivGroupViewController* group, int action);

  signals:
    // page 0: messages, 1: SMS; `contactKey` the e-mail, or the first phone.
    void conversationRequested(const QString& contactKey, int page);
    // Friendship (2), mail (3), profile (4), history (5) pages of a contact.
    void pageRequested(int action, const QString& email);
    // Action 15: find an e-mail address for this phone contact.
    void searchRequested(const QString& phoneContactKey);
    void addContactRequested();

  private:
    void showMenu(const QPoint& at);
    void rename(KivContactViewController* contact);
    void remove(KivContactViewController* contact);
    void ignore(KivContactViewController* contact);
    void nameGroup(KivGroupViewController* group);

    Services services_;
    std::unique_ptr<KivContactOperations> operations_;
    std::unique_ptr<KivAvatarWalk> avatars_;
    std::unique_ptr<KivQuickFilter> filter_;
    std::unique_ptr<KivQuickFilterPopup> popup_;
    // Owned by the main window.
    KivRequestWaitingDialog* waiting_ = nullptr;
    std::unique_ptr<KivVisibilityListModel> visibilityModel_;
    std::unique_ptr<KivVisibilityListWindow> visibilityWindow_;
};
