/*
 * Copies one profile row into a new contact record, leaving out empty texts and absent options so
 * that the record keeps its own initial values there; the status alone is set for every row.
 */
#include "KivProfileRecord.h"

KivContactData profileRecord(const KivEventsProfileData& row) {
    KivContactData record;
    if (!row.user.isEmpty()) record.setUser(row.user);
    if (!row.domain.isEmpty()) record.setDomain(row.domain);
    if (!row.nick.isEmpty()) record.setNick(row.nick);
    if (!row.name.isEmpty()) record.setName(row.name);
    if (!row.surname.isEmpty()) record.setSurname(row.surname);
    // Tests only that a value is present; zodiac below is treated alike.
    if (row.sex) record.setSex(*row.sex);
    if (!row.birthday.isEmpty()) record.setAgeWithBirthDate(row.birthday, row.serverTime);
    if (!row.location.isEmpty()) record.setLocation(row.location);
    if (row.zodiac) record.setZodiac(*row.zodiac);
    if (!row.phones.isEmpty()) record.addPhones(row.phones, false);
    record.setStatus(row.wireStatus, row.statusUri, row.statusTitle);
    if (!row.statusDescription.isEmpty()) record.setStatusDescription(row.statusDescription);
    return record;
}
