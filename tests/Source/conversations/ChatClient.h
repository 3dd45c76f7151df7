// One signed-in client against the stand-in, built from the application's
// own parts: the connection facade, the packet processor behind its bridge,
// and a conversation per contact. It plays the contact list's part: received
// messages go to the sender's conversation, delivery reports to the
// conversation that sent the message.
#pragma once

#include <map>
#include <memory>

#include "KivConnection.h"
#include "KivConnectionBridge.h"
#include "KivContactData.h"
#include "KivDataRoot.h"
#include "KivHistory.h"
#include "KivLanguage.h"
#include "KivMessageWindowContentController.h"
#include "KivNotification.h"
#include "KivPacketProcessor.h"
#include "KivSettings.h"
#include "KivSmilesSetController.h"
#include "RecordingAlertPresenter.h"

namespace kivtest {

class ChatClient : public KivNotificationReceiver {
  public:
    ChatClient(const KivDataRoot& root, QString login, QString nick);
    ~ChatClient() override;

    // Signs in to the stand-in on 127.0.0.1:`port`; the core's result, once
    // the session's contact list is applied.
    int signIn(int port, const QString& password);
    KivConnection& facade() { return *facade_; }

    // The conversation with `email` (made on first use, connected to the facade).
    KivMessageWindowContentController& conversation(const QString& email,
                                                    const QStringList& phones = {});
    KivContactData& contact(const QString& email) { return contacts_.at(email).data; }
    KivMessagesSettings options;

    void postNotification(const KivNotification& n) override;

  private:
    struct Contact {
        KivContactData data;
        std::unique_ptr<KivHistory> history;
        std::unique_ptr<KivMessageWindowContentController> conversation;
    };

    const KivDataRoot& root_;
    QString login_;
    QString nick_;
    KivNotificationCenter center_;
    RecordingAlertPresenter presenter_;
    KivSmilesSetController smiles_;
    KivLanguage language_{"english"};
    std::unique_ptr<KivSettings> accountData_;
    std::unique_ptr<KivConnection> facade_;
    std::unique_ptr<KivConnectionBridge> bridge_;
    std::unique_ptr<KivPacketProcessor> processor_;
    std::map<QString, Contact> contacts_;
};

}  // namespace kivtest
