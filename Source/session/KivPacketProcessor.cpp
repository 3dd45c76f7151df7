#include "KivPacketProcessor.h"

#include "KivMainThread.h"
#include "KivPacketTranslator.h"
#include "KivTablePacketTranslator.h"
#include "dov_codes.h"

KivPacketProcessor::KivPacketProcessor(KivNotificationReceiver& receiver, Facade& facade)
    : target_(std::make_shared<Target>(Target{&receiver, &facade})) {}

KivPacketProcessor::~KivPacketProcessor() {
    target_->receiver = nullptr;
    target_->facade = nullptr;
}

int KivPacketProcessor::callback(TDovConnection*, int code, TDovPacket* packet, void* processor) {
    if (processor == nullptr || packet == nullptr) return 0;
    return static_cast<KivPacketProcessor*>(processor)->eventCallback(code, *packet);
}

int KivPacketProcessor::eventCallback(int code, const TDovPacket& packet) {
    if (code == DOV_OK) {
        sessionLost_.store(false);  // a packet: a session is up
        return processEvent(packet);
    }
    error(code);
    return 0;
}

void KivPacketProcessor::error(int code) {
    const bool sessionError = code >= DOV_LOGIN_REJECT && code <= DOV_INVALID_CONNECTION;
    // The core reports a lost connection again on its next pass; the
    // session has gone once.
    if (sessionError && sessionLost_.exchange(true)) return;
    // The failed session goes offline first. One lost underneath us (an I/O
    // error, closed by the server, or closed after a damaged packet) then
    // signs in again, unless the server logged it out.
    if (sessionError) post({KivNotificationName::disconnect, {}, {}});
    postToMain([target = target_, code] {
        if (target->facade) target->facade->showErrorMessage(code);
    });
    const bool lost =
        code == DOV_IO_ERROR || code == DOV_CLOSED_BY_PEER || code == DOV_NOT_CONNECTED;
    if (lost && !loggedOut_.load()) post({KivNotificationName::reconnect, {}, {}});
}

int KivPacketProcessor::processEvent(const TDovPacket& packet) {
    const bool loaded = contactsLoaded_.load();
    auto postIf = [this](std::optional<KivNotification> n) {
        if (n) post(std::move(*n));
    };
    switch (packet.msg) {
        case ZOLM_CS_MESSAGE_ACK:
            if (!loaded) return 1;
            postIf(KivPacketTranslator::message(packet));
            return 0;
        case ZOLM_CS_USER_STATUS:
            if (!loaded) return 1;
            postIf(KivPacketTranslator::userStatus(packet));
            return 0;
        case ZOLM_CS_MESSAGE_STATUS:
            if (!loaded) return 1;
            post(KivPacketTranslator::deliveryReport(packet));
            return 0;
        case ZOLM_CS_LOGOUT:
            contactsLoaded_.store(false);
            loggedOut_.store(true);
            post(KivPacketTranslator::logout(packet));
            return 0;
        case ZOLM_CS_CONNECTION_PARAMS:
            // The core ignores a period of 0; so does the facade's copy.
            if (const unsigned period = packet.u.connection_params.ping_period; period > 0)
                postToMain([target = target_, period] {
                    if (target->facade) target->facade->setPingPeriod(period);
                });
            return 0;
        case ZOLM_CS_USER_INFO:
            post(KivPacketTranslator::selfUserInfo(packet));
            return 0;
        case ZOLM_CS_ADD_CONTACT_ACK:
            if (!loaded) return 1;
            post(KivPacketTranslator::contactAdded(packet));
            return 0;
        case ZOLM_CS_MODIFY_CONTACT_ACK:
            if (!loaded) return 1;
            post(KivPacketTranslator::contactModified(packet));
            return 0;
        case ZOLM_CS_OFFLINE_MESSAGE_ACK:
            if (!loaded) return 1;
            postIf(KivPacketTranslator::offlineMessage(packet));
            return 0;
        case ZOLM_CS_AUTHORIZE_ACK:
            if (!loaded) return 1;
            postIf(KivPacketTranslator::contactAuthorized(packet));
            return 0;
        case ZOLM_CS_GET_WEBS_SESSION_ACK:
            postToMain([target = target_, seq = int(packet.seq),
                        ticket = KivPacketTranslator::webSessionTicket(packet)] {
                if (target->facade) target->facade->webSessionReply(seq, ticket);
            });
            return 0;
        case ZOLM_CS_ANKETA_INFO:
            if (!loaded) return 1;
            postDetails(packet.seq, packet.u.anketa);
            return 0;
        case ZOLM_CS_MAILBOX_STATUS:
            post(KivPacketTranslator::mailStatus(packet));
            return 0;
        case ZOLM_CS_CONTACT_LIST:
            return applyContactList(packet.u.contact_list);
        case ZOLM_CS_NEW_MAIL:
            postIf(KivPacketTranslator::newMail(packet));
            return 0;
        default:
            return 0;
    }
}

void KivPacketProcessor::post(KivNotification notification) {
    postToMain([target = target_, n = std::move(notification)] {
        if (target->receiver) target->receiver->postNotification(n);
    });
}

void KivPacketProcessor::postDetails(uint32_t seq, const TDovAnketa& anketa) {
    KivNotification n{KivNotificationName::contactDetailsReceived, {}, {}};
    n.userInfo.insert(QStringLiteral("seq"), QString::number(int32_t(seq)));
    if (anketa.status == 1) n.object = KivTablePacketTranslator::profiles(anketa);
    // Looked up on the main thread, after the request recorded there.
    postToMain([target = target_, seq = int(seq), n = std::move(n)] {
        if (target->facade && target->receiver && target->facade->hasRequestWithId(seq))
            target->receiver->postNotification(n);
    });
}

int KivPacketProcessor::applyContactList(const TDovContactList& list) {
    KivNotification groups{
        KivNotificationName::contactListGroupsReceived, {}, KivTablePacketTranslator::groups(list)};
    KivNotification contacts{KivNotificationName::contactListContactsReceived,
                             {},
                             KivTablePacketTranslator::contacts(list)};
    // The list is applied on the main thread while this thread waits, so the
    // contact records are made there and no deferred event overtakes it. It
    // counts as loaded before the main thread goes on, so that whoever saw
    // the list there also finds it loaded.
    contactsLoaded_.store(false);
    const bool applied = runOnMain([this, &groups, &contacts] {
        if (target_->receiver) {
            target_->receiver->postNotification(groups);
            target_->receiver->postNotification(contacts);
        }
        loggedOut_.store(false);
        contactsLoaded_.store(true);
    });
    return applied ? 0 : 1;  // not taken by the main loop: offer it again
}
