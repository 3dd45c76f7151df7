/*
 * Runs a whole client inside a test. signIn() stacks the connection facade, the bridge and the
 * packet processor, then waits for the sign-in and the contact list. Incoming events reach
 * postNotification(), which hands a message to the sender's conversation and a delivery report to
 * the object that made the request. Conversations are made on first use and kept in contacts_;
 * they share the facade, so signing in comes before sending.
 */
#include "ChatClient.h"

#include "KivHistory.h"
#include "KivIncomingMessage.h"
#include "KivTestWait.h"

namespace kivtest {

ChatClient::ChatClient(const KivDataRoot& root, QString login, QString nick)
    : root_(root), login_(std::move(login)), nick_(std::move(nick)) {
    accountData_ = std::make_unique<KivSettings>(root_, KivSettings::accountFile(login_));
}

ChatClient::~ChatClient() {
    // Both go while contacts_ still exists. Left to member order, contacts_ would be destroyed
    // first, being declared last, and the conversations would be gone while the connection shuts
    // down.
    processor_.reset();
    facade_.reset();
}

int ChatClient::signIn(int port, const QString& password) {
    KivConnectionConfig config = KivConnectionConfig::fromService({});
    config.serverHost = "127.0.0.1";
    config.serverPort = port;
    config.timeout = 10;
    config.webSignIn.endpoint = "http://127.0.0.1:1/cgi-bin/auth";
    KivConnectionServices services;
    services.center = &center_;
    services.alerts = &presenter_;
    services.text = [](int number) { return QStringLiteral("#%1").arg(number); };
    facade_ = std::make_unique<KivConnection>(config, std::move(services));
    bridge_ = std::make_unique<KivConnectionBridge>(*facade_);
    processor_ = std::make_unique<KivPacketProcessor>(*this, *bridge_);
    // The handler has to be in place before connect(), or packets that arrive early would have no
    // receiver.
    facade_->setHandler(&KivPacketProcessor::callback, processor_.get());
    std::optional<int> result;
    // Failure shows up in two ways: connect() returns an error at once if it can't start, while
    // the outcome of the sign-in arrives later through the callback. A wait that runs out returns
    // 1.
    const int started = facade_->connect(login_, password, 1, {}, {}, [&](int r) { result = r; });
    if (started != DOV_OK) return started;
    if (!waitUntil([&] { return result.has_value(); }, std::chrono::seconds(30))) return 1;
    // The session is whole once its contact list is applied. A list still on
    // its way when the test ends would hold the core's event thread in its
    // hand-over to the main thread while the test shuts the core down.
    if (*result == DOV_OK &&
        !waitUntil([&] { return processor_->isContactsLoaded(); }, std::chrono::seconds(30)))
        return 1;
    // Conversations made before the sign-in had their controls disabled, so their state is set
    // again here.
    for (auto& [email, c] : contacts_) c.conversation->disableControls(!facade_->connected());
    return *result;
}

KivMessageWindowContentController& ChatClient::conversation(const QString& email,
                                                            const QStringList& phones) {
    // A later call for the same address returns the existing conversation and ignores `phones`.
    auto [it, added] = contacts_.try_emplace(email);
    Contact& c = it->second;
    if (added) {
        c.data.setEmail(email);
        c.data.setAlias(email.section(u'@', 0, 0));
        if (!phones.isEmpty()) c.data.setPhones(phones, false);
        c.history = std::make_unique<KivHistory>(root_, KivHistory::contactFile(login_, email));
        c.conversation = std::make_unique<KivMessageWindowContentController>(
            c.data, *c.history, smiles_, language_, *accountData_, options);
        c.conversation->updateUserNick(nick_);
        c.conversation->setConnection(facade_.get());
        c.conversation->disableControls(!facade_ || !facade_->connected());
        c.conversation->setHidden(false);
    }
    return *c.conversation;
}

void ChatClient::postNotification(const KivNotification& n) {
    if (n.name == KivNotificationName::messageDeliveryReport) {
        const KivRequestRef request =
            facade_->requests().getRequestWithId(n.userInfo.value("id").toInt());
        if (!request) return;
        // If the object is gone or of another type, the cast gives null and the report is dropped,
        // but the request is still removed below.
        if (auto* answer = dynamic_cast<KivMessageDeliveryAnswer*>(request->object.data()))
            answer->messageDeliveryStatus(request->intParam1, request->strParam1,
                                          n.userInfo.value("status").toInt());
        facade_->requests().delRequest(request);
        return;
    }
    if (n.name != KivNotificationName::messageReceived) return;
    KivIncomingMessage m;
    m.email = n.userInfo.value("email");
    m.flags = n.userInfo.value("flags").toUInt();
    m.text = n.userInfo.value("text");
    m.rtf = n.userInfo.value("rtf").toUtf8();
    if (m.isSms()) return;
    // A first message from an unknown sender creates the conversation here.
    conversation(m.email).showIncoming(m, true);
}

}  // namespace kivtest
