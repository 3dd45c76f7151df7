// The directory search as the application puts it together: the search form
// and its results with their windows, pictures of found users fetched on a
// worker of their own, adding a found user through the contact operations,
// and the criteria kept in the signed-in account's data file.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "KivAvatarFetcher.h"
#include "KivContactAnketaWindow.h"
#include "KivContactSearchResultsWindow.h"
#include "KivDataRoot.h"
#include "KivSearchContactWindow.h"
#include "KivSettings.h"

class KivContactListController;
class KivContactOperations;
class KivSettingsController;

class KivDirectorySearch : public QObject {
    Q_OBJECT
  public:
    struct Services {
        KivConnection* connection = nullptr;
        KivAlertPresenter* alerts = nullptr;
        KivNotificationCenter* center = nullptr;
        KivTextLookup text;
        KivSettingsController* settings = nullptr;
        KivContactListController* contacts = nullptr;
        KivContactOperations* operations = nullptr;
        KivDataRoot root;
        // The signed-in account; empty when none.
        std::function<QString()> account;
    };

    explicit KivDirectorySearch(Services services, QObject* parent = nullptr);
    ~KivDirectorySearch() override;

    // Brings the open results forward, else shows the form.
    void showWindow();

  private:
    KivSettings* accountSettings();
    void showProfile(const KivContactData& user);

    Services services_;
    KivAvatarFetcher fetcher_;
    std::unique_ptr<KivSettings> accountFile_;
    QString accountFileOwner_;
    std::unique_ptr<KivSearchContactWindowController> form_;
    std::unique_ptr<KivSearchContactWindow> formWindow_;
    std::unique_ptr<KivContactSearchResultsWindow> resultsWindow_;
    // The profile of a found user (one at a time).
    KivContactData profileData_;
    std::unique_ptr<KivContactAnketaWindowController> profile_;
    std::unique_ptr<KivContactAnketaWindow> profileWindow_;
};
