/*
 * Keeps one conversation per contact address, created at the first request or message and reused
 * afterwards. Nick, connection state and message settings are stored here as well as passed on, so
 * that open conversations follow a change and later ones start with the current values.
 */
#include "KivConversationRegistry.h"

#include "KivConnection.h"
#include "KivIncomingMessage.h"
#include "KivMainThread.h"

// accountData_ is built from the member account_, as the parameter has been moved from by then;
// account_ therefore has to be declared first.
KivConversationRegistry::KivConversationRegistry(const KivDataRoot& root, QString account,
                                                 KivHistoryStore& histories,
                                                 const KivSmilesSetController& smiles,
                                                 const KivLanguage& language,
                                                 const KivMessagesSettings& options,
                                                 KivConnection& connection, QObject* parent)
    : QObject(parent),
      account_(std::move(account)),
      histories_(histories),
      smiles_(smiles),
      language_(language),
      options_(options),
      connection_(connection),
      accountData_(root, KivSettings::accountFile(account_)) {}

KivConversationRegistry::~KivConversationRegistry() = default;

// The lower-cased address is the key, so spellings that differ only in case share a conversation;
// without an address the result is null. For a known key the contact is assigned in place, which
// leaves the object the conversation was built on where it is.
KivMessageWindowContentController* KivConversationRegistry::conversation(
    const KivContactData& contact) {
    assertMainThread();
    const QString key = contact.email().toLower();
    if (key.isEmpty()) return nullptr;
    auto [it, added] = entries_.try_emplace(key);
    Entry& entry = it->second;
    if (added) {
        entry.contact = std::make_unique<KivContactData>(contact);
        entry.conversation = std::make_unique<KivMessageWindowContentController>(
            *entry.contact, histories_.history(contact.email()), smiles_, language_, accountData_,
            options_);
        entry.conversation->updateUserNick(nick_);
        entry.conversation->setConnection(&connection_);
        entry.conversation->disableControls(!connected_);
        entry.conversation->loadLastMessagesToHistoryWindow();
    } else {
        *entry.contact = contact;
    }
    return entry.conversation.get();
}

KivMessageWindowContentController* KivConversationRegistry::receiveMessage(
    const KivContactData& contact, const KivIncomingMessage& message) {
    // For a contact without a conversation this creates one and loads its last messages first, so
    // the new message is shown after that step.
    KivMessageWindowContentController* shown = conversation(contact);
    if (shown) shown->showIncoming(message, true);
    return shown;
}

void KivConversationRegistry::setConnected(bool connected) {
    connected_ = connected;
    for (auto& [key, entry] : entries_) entry.conversation->disableControls(!connected);
}

void KivConversationRegistry::setUserNick(const QString& nick) {
    nick_ = nick;
    for (auto& [key, entry] : entries_) entry.conversation->updateUserNick(nick);
}

void KivConversationRegistry::setMessagesSettings(const KivMessagesSettings& options) {
    options_ = options;
    for (auto& [key, entry] : entries_) entry.conversation->setMessagesSettings(options);
}
