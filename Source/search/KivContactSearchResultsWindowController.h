// The logic of the search results window: the found users (a table model),
// sorting by a column, short rows or rows with pictures, the next page of
// results, a new search, adding the selected user and opening a profile.
// Pictures are asked for from the avatar worker one row at a time; they come
// back through avatarUpdated().
//
// While the authorization window of the user being added is open, every
// action only brings that window forward (the guard).
#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "KivContactSearchResultsModel.h"

class KivAlertPresenter;
class KivConnection;
class KivSearchContactWindowController;

class KivContactSearchResultsWindowController : public QObject {
    Q_OBJECT
  public:
    static constexpr int kPageSize = 50;
    static constexpr int kAvatarWalkMs = 200;

    struct Services {
        KivConnection* connection = nullptr;
        KivAlertPresenter* alerts = nullptr;
        KivTextLookup text;
        // Whether the session is up; empty: the facade's connected().
        std::function<bool()> connected;
        // Whether the contact list has a contact with this e-mail.
        std::function<bool(const QString& email)> inContactList;
        // Opens the conversation with a contact of the list.
        std::function<void(const QString& email)> openConversation;
        // Asks the server to add the found user (with authorization).
        std::function<void(const KivContactData& user)> addContact;
        std::function<void(const KivContactData& user)> showProfile;
        // Asks the avatar worker for the user's pictures (never blocks).
        std::function<void(const KivContactData& user)> requestAvatars;
        // True, after bringing it forward, while the authorization window of
        // the user being added is open.
        std::function<bool(const QString& email)> authorizationWindowShown;
        // Opens a page of the service (the help link).
        QString helpUrl;
    };

    KivContactSearchResultsWindowController(Services services,
                                            KivSearchContactWindowController& parent);
    ~KivContactSearchResultsWindowController() override;

    KivContactSearchResultsModel& model() { return model_; }

    // One found user; `last` completes the set.
    void addRow(const KivContactData& user, bool shortView, bool last);
    void clearAllData();
    bool testForAuthWindow();

    void rowSelected(int row);
    int selectedRow() const { return selected_.isValid() ? selected_.row() : -1; }
    // Home, End, Up and Down move the selection; false for other keys.
    bool keyDown(int key);

    void sortButtonPressed(KivSearchSortCriterion column);
    // The column in force (-1: none) and its order.
    int sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return sortOrder_; }

    // `showPictures`: the change-view button's new state.
    void switchViewButtonPressed(bool showPictures);
    bool shortView() const { return displayState_; }

    void more50ContactsButtonPressed();
    void searchAgainButtonPressed();
    void addContactButtonPressed();
    void anketaButtonPressed(int row);
    void linkPressed();
    bool windowShouldClose();
    void disableControls(bool disable);

    // A picture of a found user arrived.
    void avatarUpdated(const QString& email, const QImage& small);

    bool nextPageEnabled() const { return nextPage_; }
    bool newSearchEnabled() const { return newSearch_; }
    bool addContactEnabled() const { return addContact_; }
    bool controlsDisabled() const { return controlsDisabled_; }
    // The rows still to be visited by the picture walk.
    const QStringList& avatarWalk() const { return walk_; }

  signals:
    // Enabled states, sort arrows, the view or the selection changed.
    void stateChanged();
    void showRequested();
    void closeRequested();

  private:
    void startAvatarWalk();
    void avatarWalkFired();
    void setSelected(int row);

    Services services_;
    KivSearchContactWindowController& parent_;
    KivContactSearchResultsModel model_;
    bool displayState_ = false;
    QPersistentModelIndex selected_;
    int sortColumn_ = -1;
    bool sortOrder_ = true;
    bool nextPage_ = false;
    bool newSearch_ = false;
    bool addContact_ = false;
    bool controlsDisabled_ = false;
    // The e-mail of the user being added, for the guard.
    QString adding_;
    QTimer walkTimer_;
    QStringList walk_;
};
