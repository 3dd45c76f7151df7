// Turns one decoded packet into the notification that reports it: plain
// copies only, so that the result outlives the packet and can cross to the
// main thread. Runs on the core's event thread. A packet whose mandatory
// value is missing, empty or unreadable gives no notification.
#pragma once

#include <optional>

#include "KivNotification.h"
#include "packet.h"

class KivPacketTranslator {
  public:
    static std::optional<KivNotification> message(const TDovPacket& packet);
    static std::optional<KivNotification> offlineMessage(const TDovPacket& packet);
    static std::optional<KivNotification> userStatus(const TDovPacket& packet);
    static KivNotification deliveryReport(const TDovPacket& packet);
    static KivNotification logout(const TDovPacket& packet);
    static KivNotification selfUserInfo(const TDovPacket& packet);
    static KivNotification contactAdded(const TDovPacket& packet);
    static KivNotification contactModified(const TDovPacket& packet);
    static std::optional<KivNotification> contactAuthorized(const TDovPacket& packet);
    static KivNotification mailStatus(const TDovPacket& packet);
    static std::optional<KivNotification> newMail(const TDovPacket& packet);
    // The ticket of a web-session answer; none unless its status is 1 and the
    // ticket is readable.
    static std::optional<QString> webSessionTicket(const TDovPacket& packet);
};
