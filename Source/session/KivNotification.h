// A notification the event translation hands to the main thread: a name, a
// dictionary of decimal and UTF-8 texts, and for some names an object (a
// text, or a list of records copied from a packet).
#pragma once

#include <QList>
#include <QString>

#include <variant>

#include "KivEventsContactData.h"
#include "KivEventsGroupData.h"
#include "KivEventsProfileData.h"
#include "KivNotificationCenter.h"

namespace KivNotificationName {
inline const QString messageReceived = QStringLiteral("KivMessageReceived");
inline const QString userStatusChanged = QStringLiteral("KivUserStatusChanged");
inline const QString messageDeliveryReport = QStringLiteral("KivMessageDeliveryReport");
inline const QString logoutOccurs = QStringLiteral("KivLogoutOccurs");
inline const QString selfUserInfoReceived = QStringLiteral("KivSelfUserInfoReceived");
inline const QString contactAdded = QStringLiteral("KivContactAdded");
inline const QString contactModified = QStringLiteral("KivContactModified");
inline const QString contactAuthorized = QStringLiteral("KivContactAuthorized");
inline const QString contactDetailsReceived = QStringLiteral("KivContactDetailsReceived");
inline const QString mailStatusChanged = QStringLiteral("KivMailStatusChanged");
inline const QString contactListGroupsReceived = QStringLiteral("KivContactListGroupsReceived");
inline const QString contactListContactsReceived = QStringLiteral("KivContactListContactsReceived");
inline const QString newMailReceived = QStringLiteral("KivNewMailReceived");
inline const QString disconnect = QStringLiteral("KivDisconnect");
inline const QString reconnect = QStringLiteral("KivReconnect");
}  // namespace KivNotificationName

using KivNotificationObject =
    std::variant<std::monostate, QString, QList<KivEventsGroupData>, QList<KivEventsContactData>,
                 QList<KivEventsProfileData>>;

struct KivNotification {
    QString name;
    KivUserInfo userInfo;
    KivNotificationObject object;

    // The object when it is a text, else an empty string.
    QString objectText() const {
        const QString* text = std::get_if<QString>(&object);
        return text ? *text : QString();
    }
};

// Where translated notifications are delivered, on the main thread.
class KivNotificationReceiver {
  public:
    virtual ~KivNotificationReceiver() = default;
    virtual void postNotification(const KivNotification& notification) = 0;
};
