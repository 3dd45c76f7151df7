/*
 * Converts a received contact entry or a notification's named strings into the plain values the
 * contact list works with.
 */
#include "KivContactListTypes.h"

#include "KivContactStatus.h"

KivContactData contactRecord(const KivEventsContactData& entry) {
    KivContactData data;
    data.setEmail(entry.email);
    if (!entry.alias.isEmpty()) data.setAlias(entry.alias);
    data.setVisibility(entry.visibility);
    if (entry.phoneContact) {
        // The status is fixed, so the presence fields and the client program of the entry are not
        // read.
        data.setStatus(KivContactStatus::kPhone, QString());
    } else {
        if (!entry.statusDescription.isEmpty()) data.setStatusDescription(entry.statusDescription);
        data.setStatus(entry.wireStatus, entry.statusUri, entry.statusTitle);
        if (!entry.userAgent.isEmpty()) data.setUserAgent(entry.userAgent);
    }
    data.addPhones(entry.phones, true);
    return data;
}

KivContactStatusChange KivContactStatusChange::fromUserInfo(const KivUserInfo& info) {
    KivContactStatusChange change;
    change.email = info.value(QStringLiteral("email"));
    // Parsed in 64 bits, then cut to the low 32: "-2147483648" becomes 0x80000000. Text that is
    // not a number gives 0.
    change.wireStatus = static_cast<uint32_t>(info.value(QStringLiteral("status")).toLongLong());
    change.title = info.value(QStringLiteral("title"));
    change.description = info.value(QStringLiteral("description"));
    change.uri = info.value(QStringLiteral("special"));
    change.agent = info.value(QStringLiteral("agent"));
    return change;
}
