// The signed-in account's conversations, one per contact address, made on
// first use and kept for the session: each with its history file and its own
// copy of the contact's record (refreshed at every use), so that a contact
// leaving the list never leaves a conversation pointing at nothing.
//
// Main thread.
#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>

#include "KivContactData.h"
#include "KivHistoryStore.h"
#include "KivMessageWindowContentController.h"
#include "KivOptionRecords.h"
#include "KivSettings.h"

class KivConnection;
class KivDataRoot;
class KivLanguage;
class KivSmilesSetController;
struct KivIncomingMessage;

class KivConversationRegistry : public QObject {
    Q_OBJECT

  public:
    // `histories`: the account's history files, shared with the history windows.
    KivConversationRegistry(const KivDataRoot& root, QString account, KivHistoryStore& histories,
                            const KivSmilesSetController& smiles, const KivLanguage& language,
                            const KivMessagesSettings& options, KivConnection& connection,
                            QObject* parent = nullptr);
    ~KivConversationRegistry() override;

    const QString& account() const { return account_; }
    // The conversation with the contact (null for a contact without e-mail).
    KivMessageWindowContentController* conversation(const KivContactData& contact);
    // Shows a received message in the sender's conversation (stored unless it
    // is a typing notice or a wake-up) and returns it.
    KivMessageWindowContentController* receiveMessage(const KivContactData& contact,
                                                      const KivIncomingMessage& message);
    void setConnected(bool connected);
    void setUserNick(const QString& nick);
    void setMessagesSettings(const KivMessagesSettings& options);

  private:
    struct Entry {
        std::unique_ptr<KivContactData> contact;
        std::unique_ptr<KivMessageWindowContentController> conversation;
    };

    QString account_;
    KivHistoryStore& histories_;
    const KivSmilesSetController& smiles_;
    const KivLanguage& language_;
    KivMessagesSettings options_;
    KivConnection& connection_;
    KivSettings accountData_;
    QString nick_;
    bool connected_ = false;
    std::map<QString, Entry> entries_;
};
