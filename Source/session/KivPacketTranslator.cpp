/*
 * Each function reads the one union member that belongs to its packet kind, so the caller must
 * choose the function by the packet's msg, as the processor's switch does. Texts are decoded first
 * and the notification is built only once the required ones are there, so no half-filled one
 * leaves. Optional texts that are missing or empty leave their key out, and receivers have to test
 * for the key. Results made of several values travel as named entries in userInfo, while those
 * made of a single value travel as the object. Nothing is kept between calls.
 */
#include "KivPacketTranslator.h"

#include <cstring>

#include "KivCoreText.h"

using KivCoreText::decimal;

namespace {

// Sets `key` when the core's string is present, readable and not empty.
void setOptional(KivUserInfo& info, const QString& key, const char* bytes) {
    // Null, unreadable and empty input all end as an empty text here, so the three cases look the
    // same to a receiver: no key.
    const QString text = KivCoreText::nonEmpty(KivCoreText::utf8(bytes));
    if (!text.isEmpty()) info.insert(key, text);
}

// A mandatory text: present, readable and not empty.
std::optional<QString> mandatory(const char* bytes) {
    // Callers need only one test, because an empty text is turned into the same nullopt as a
    // missing one.
    std::optional<QString> text = KivCoreText::utf8(bytes);
    if (!text || text->isEmpty()) return std::nullopt;
    return text;
}

// The rtf fields count only when the flag is set; without it neither key appears. With it, the
// background is set even if the text is missing, so "background" can come without "rtf".
void setRichText(KivUserInfo& info, uint32_t flags, const TDovRTF& rtf) {
    if (!(flags & ZOLM_MSG_RTF)) return;
    setOptional(info, QStringLiteral("rtf"), rtf.text);
    info.insert(QStringLiteral("background"), decimal(rtf.back));
}

}  // namespace

std::optional<KivNotification> KivPacketTranslator::message(const TDovPacket& packet) {
    const auto& m = packet.u.message;
    // Both texts are needed: a message with a sender but an empty body is dropped, and the
    // processor still consumes the packet.
    std::optional<QString> email = mandatory(m.from);
    std::optional<QString> text = mandatory(m.txt);
    if (!email || !text) return std::nullopt;
    KivNotification n{KivNotificationName::messageReceived, {}, {}};
    n.userInfo.insert(QStringLiteral("email"), *email);
    n.userInfo.insert(QStringLiteral("text"), *text);
    n.userInfo.insert(QStringLiteral("id"), decimal(m.msg_id));
    n.userInfo.insert(QStringLiteral("flags"), decimal(m.flags));
    setRichText(n.userInfo, m.flags, m.rtf);
    // The nick is looked at only for an authorization request. With just ZOLM_MSG_RTF set, for
    // example, the result has "background" and perhaps "rtf", but no "nick" even if the packet
    // holds one.
    if (m.flags & ZOLM_MSG_AUTHORIZE) setOptional(n.userInfo, QStringLiteral("nick"), m.nick);
    return n;
}

std::optional<KivNotification> KivPacketTranslator::offlineMessage(const TDovPacket& packet) {
    const auto& m = packet.u.offline_message;
    std::optional<QString> email = mandatory(m.from);
    std::optional<QString> text = mandatory(m.txt);
    if (!email || !text) return std::nullopt;
    // The same notification name as a live message, so one receiver handles both. This one has no
    // "id" entry and may have a "date", which message() does not set.
    KivNotification n{KivNotificationName::messageReceived, {}, {}};
    n.userInfo.insert(QStringLiteral("email"), *email);
    setOptional(n.userInfo, QStringLiteral("date"), m.date);
    n.userInfo.insert(QStringLiteral("text"), *text);
    n.userInfo.insert(QStringLiteral("flags"), decimal(m.flags));
    setRichText(n.userInfo, m.flags, m.rtf);
    return n;
}

std::optional<KivNotification> KivPacketTranslator::userStatus(const TDovPacket& packet) {
    const auto& s = packet.u.user_status;
    // Only the user is required. The status number is passed on unchecked, and each of the four
    // texts may be absent independently of the others.
    std::optional<QString> email = mandatory(s.user);
    if (!email) return std::nullopt;
    KivNotification n{KivNotificationName::userStatusChanged, {}, {}};
    n.userInfo.insert(QStringLiteral("email"), *email);
    n.userInfo.insert(QStringLiteral("status"), decimal(s.status));
    setOptional(n.userInfo, QStringLiteral("title"), s.status_title);
    setOptional(n.userInfo, QStringLiteral("description"), s.status_desc);
    setOptional(n.userInfo, QStringLiteral("special"), s.spec_status_uri);
    setOptional(n.userInfo, QStringLiteral("agent"), s.user_agent);
    return n;
}

KivNotification KivPacketTranslator::deliveryReport(const TDovPacket& packet) {
    KivNotification n{KivNotificationName::messageDeliveryReport, {}, {}};
    n.userInfo.insert(QStringLiteral("id"), decimal(packet.u.message_status.msg_id));
    n.userInfo.insert(QStringLiteral("status"), decimal(packet.u.message_status.status));
    return n;
}

KivNotification KivPacketTranslator::logout(const TDovPacket& packet) {
    // The reason is the object itself; userInfo stays empty.
    return {KivNotificationName::logoutOccurs, {}, decimal(packet.u.logout.reason)};
}

KivNotification KivPacketTranslator::selfUserInfo(const TDovPacket& packet) {
    const auto& u = packet.u.user_info;
    KivNotification n{KivNotificationName::selfUserInfoReceived, {}, {}};
    // Without both arrays there is nothing to pair, but the notification still goes out, with an
    // empty userInfo.
    if (u.param == nullptr || u.value == nullptr) return n;
    // The arrays run in parallel: value[i] belongs to param[i]. A count of zero or less skips the
    // loop, and names not listed below are ignored.
    for (int i = 0; i < u.param_num; ++i) {
        const char* name = u.param[i];
        if (name == nullptr) continue;
        if (std::strcmp(name, "ZOLM.NICKNAME") == 0)
            setOptional(n.userInfo, QStringLiteral("nickname"), u.value[i]);
        else if (std::strcmp(name, "MESSAGES.UNREAD") == 0)
            setOptional(n.userInfo, QStringLiteral("unread"), u.value[i]);
        else if (std::strcmp(name, "HAS_VIMBO") == 0)
            n.userInfo.insert(QStringLiteral("vimbo"), QStringLiteral("YES"));
    }
    return n;
}

KivNotification KivPacketTranslator::contactAdded(const TDovPacket& packet) {
    KivNotification n{KivNotificationName::contactAdded, {}, {}};
    // The packet's seq goes along so that the receiver can tell which request this answers.
    n.userInfo.insert(QStringLiteral("seq"), decimal(packet.seq));
    n.userInfo.insert(QStringLiteral("id"), decimal(packet.u.contact_status.contact_id));
    n.userInfo.insert(QStringLiteral("status"), decimal(packet.u.contact_status.status));
    return n;
}

KivNotification KivPacketTranslator::contactModified(const TDovPacket& packet) {
    KivNotification n{KivNotificationName::contactModified, {}, {}};
    n.userInfo.insert(QStringLiteral("seq"), decimal(packet.seq));
    // Read from the same union member as in contactAdded(), but the contact id is not passed on
    // here.
    n.userInfo.insert(QStringLiteral("status"), decimal(packet.u.contact_status.status));
    return n;
}

std::optional<KivNotification> KivPacketTranslator::contactAuthorized(const TDovPacket& packet) {
    std::optional<QString> email = mandatory(packet.u.authorized.user);
    if (!email) return std::nullopt;
    return KivNotification{KivNotificationName::contactAuthorized, {}, *email};
}

KivNotification KivPacketTranslator::mailStatus(const TDovPacket& packet) {
    return {KivNotificationName::mailStatusChanged, {}, decimal(packet.u.mailbox_status.unread)};
}

std::optional<KivNotification> KivPacketTranslator::newMail(const TDovPacket& packet) {
    const auto& m = packet.u.mailbox_status_2;
    // Mail texts are decoded with cp1251(), not the UTF-8 that mandatory() assumes, so the check
    // for a usable sender is repeated here.
    std::optional<QString> from = KivCoreText::cp1251(m.from);
    if (!from || from->isEmpty()) return std::nullopt;
    KivNotification n{KivNotificationName::newMailReceived, {}, {}};
    n.userInfo.insert(QStringLiteral("from"), *from);
    const QString subject = KivCoreText::nonEmpty(KivCoreText::cp1251(m.subject));
    if (!subject.isEmpty()) n.userInfo.insert(QStringLiteral("subject"), subject);
    n.userInfo.insert(QStringLiteral("unread"), decimal(m.unread));
    return n;
}

std::optional<QString> KivPacketTranslator::webSessionTicket(const TDovPacket& packet) {
    const auto& w = packet.u.webs_session;
    // The processor passes even an empty result on to the facade, which needs it to finish the
    // pending request.
    if (w.status != 1) return std::nullopt;
    std::optional<QString> ticket = mandatory(w.session);
    return ticket;
}
