#include "KivContactListTypes.h"

KivContactStatusChange KivContactStatusChange::fromUserInfo(const KivUserInfo& info) {
    KivContactStatusChange change;
    change.email = info.value(QStringLiteral("email"));
    change.wireStatus = static_cast<uint32_t>(info.value(QStringLiteral("status")).toLongLong());
    change.title = info.value(QStringLiteral("title"));
    change.description = info.value(QStringLiteral("description"));
    change.uri = info.value(QStringLiteral("special"));
    change.agent = info.value(QStringLiteral("agent"));
    return change;
}
