/*
 * Turns the plain rows of a contact list or profile answer into contact records, each built from
 * scratch and returned by value. Absent data is mostly left out, so the record's initial values
 * remain.
 */
#include "KivReceivedRecords.h"

namespace {

// The status shown for a phone contact.
constexpr int kPhoneContactStatus = 12;

}  // namespace

namespace KivReceivedRecords {

KivContactData contactRecord(const KivEventsContactData& entry) {
    KivContactData record;
    record.setEmail(entry.email);
    if (!entry.alias.isEmpty()) record.setAlias(entry.alias);
    record.setVisibility(entry.visibility);
    if (entry.phoneContact) {
        // A phone contact gets this fixed status; its wire status, status texts and user agent are
        // not copied, even when the entry holds them.
        record.setStatus(kPhoneContactStatus, QString());
    } else {
        if (!entry.statusDescription.isEmpty())
            record.setStatusDescription(entry.statusDescription);
        record.setStatus(entry.wireStatus, entry.statusUri, entry.statusTitle);
        if (!entry.userAgent.isEmpty()) record.setUserAgent(entry.userAgent);
    }
    // Needs a size of at least 2, while profileRecord() adds any phones that are not empty.
    if (entry.phones.size() > 1) record.addPhones(entry.phones, true);
    return record;
}

KivContactData profileRecord(const KivEventsProfileData& row) {
    KivContactData record;
    if (!row.user.isEmpty()) record.setUser(row.user);
    if (!row.domain.isEmpty()) record.setDomain(row.domain);
    if (!row.nick.isEmpty()) record.setNick(row.nick);
    if (!row.name.isEmpty()) record.setName(row.name);
    if (!row.surname.isEmpty()) record.setSurname(row.surname);
    // Sex and zodiac are copied when present, whatever their value; a plain value test could lose
    // a zero.
    if (row.sex) record.setSex(*row.sex);
    if (!row.birthday.isEmpty()) record.setAgeWithBirthDate(row.birthday, row.serverTime);
    if (!row.location.isEmpty()) record.setLocation(row.location);
    if (row.zodiac) record.setZodiac(*row.zodiac);
    if (!row.phones.isEmpty()) record.addPhones(row.phones, false);
    record.setStatus(row.wireStatus, row.statusUri, row.statusTitle);
    if (!row.statusDescription.isEmpty()) record.setStatusDescription(row.statusDescription);
    return record;
}

}  // namespace KivReceivedRecords
