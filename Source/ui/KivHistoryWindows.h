// Opens the history windows of the signed-in account: one per contact,
// raised when it is open already, and the search across every history as a
// window of its own. A click on a search result opens that contact's history
// at the message. The owner of the account's services creates this after
// sign-in and connects the contact menus, the conversation's history button
// and the main window's history action to showHistory() and showSearch().
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "KivOptionRecords.h"

class KivAlertPresenter;
class KivContactData;
class KivHistorySearchIndex;
class KivHistorySearchPanel;
class KivHistoryStore;
class KivHistoryWindow;
class KivHistoryWindowController;
class KivLanguage;
class KivSearchResultsModel;
class KivSmilesSetController;

class KivHistoryWindows : public QObject {
    Q_OBJECT

  public:
    // The contact record for an address or phone number, or null.
    using ContactLookup = std::function<const KivContactData*(const QString& contact)>;

    // `index` may be null: no search across the histories then.
    KivHistoryWindows(KivHistoryStore& store, KivHistorySearchIndex* index,
                      const KivLanguage& language, const KivSmilesSetController& smiles,
                      KivAlertPresenter& alerts, ContactLookup lookup, QObject* parent = nullptr);
    ~KivHistoryWindows() override;

    void setUserNick(const QString& nick) { userNick_ = nick; }
    void setMessagesSettings(const KivMessagesSettings& options) { options_ = options; }

    // The contact's history window, opened or raised.
    KivHistoryWindow* showHistory(const KivContactData& contact);
    // Opens the contact's history with the message of that record selected.
    bool showMessage(const QString& contact, unsigned int record);
    // The search across every history, as a window of its own.
    KivHistorySearchPanel* showSearch();

  signals:
    // From a history window: the contact's message window should open with
    // this text to send.
    void sendTextWanted(const QString& contact, const QString& text);
    // The contact's whole history was cleared.
    void historyCleared(const QString& contact);
    void historyWindowWasClosed(const QString& contact);

  private:
    struct Open;
    static QString keyOf(const KivContactData& contact);

    KivHistoryStore& store_;
    const KivLanguage& language_;
    const KivSmilesSetController& smiles_;
    KivAlertPresenter& alerts_;
    ContactLookup lookup_;
    QString userNick_;
    KivMessagesSettings options_;
    std::unique_ptr<KivSearchResultsModel> results_;
    QHash<QString, std::shared_ptr<Open>> open_;
    QPointer<KivHistorySearchPanel> search_;
};
