/*
 * Converts the core's C tables into lists of Qt records, leaving out entries that are removed or
 * lack a usable name or address. Groups and contacts come from two arrays of one packet and are
 * numbered by their array positions. A profile answer names its columns instead, so findColumns
 * first maps the known names to positions, and profileFromRow then picks the cells of each row
 * through that map.
 */
#include "KivTablePacketTranslator.h"

#include <array>
#include <cstring>

#include "KivContactListTypes.h"
#include "KivCoreText.h"

using KivCoreText::nonEmpty;
using KivCoreText::utf8;

namespace {

// Columns of a profile answer, in the order of `kColumnNames`.
enum Column {
    // The enumerators index both kColumnNames and the position array, so a new column needs the
    // same place in the enum and in the names.
    Username,
    Domain,
    Nickname,
    FirstName,
    LastName,
    Sex,
    Birthday,
    Location,
    Zodiac,
    Phone,
    Status,
    StatusUri,
    StatusTitle,
    StatusDesc,
    // Must stay last: its value, 14, is the size of both arrays.
    ColumnCount
};

// Names are compared exactly, including case. An entry left out would be a null pointer, which
// strcmp in findColumns must not get.
constexpr std::array<const char*, ColumnCount> kColumnNames = {
    "Username", "Domain", "Nickname", "FirstName",   "LastName",   "Sex",          "Birthday",
    "Location", "Zodiac", "Phone",    "zolm_status", "status_uri", "status_title", "status_desc"};

constexpr int kAbsent = -1;

// Each column's position: the last field with its name; "Username" falls
// back to the first field.
std::array<int, ColumnCount> findColumns(const TDovAnketa& anketa) {
    std::array<int, ColumnCount> columns;
    columns.fill(kAbsent);
    for (uint32_t f = 0; anketa.fields != nullptr && f < anketa.fields_num; ++f) {
        // A field without a name is skipped but still takes up its position, so later fields keep
        // theirs.
        if (anketa.fields[f] == nullptr) continue;
        for (int c = 0; c < ColumnCount; ++c)
            if (std::strcmp(anketa.fields[f], kColumnNames[c]) == 0) columns[c] = int(f);
    }
    if (columns[Username] == kAbsent && anketa.fields_num > 0) columns[Username] = 0;
    return columns;
}

KivEventsProfileData profileFromRow(char* const* row, const std::array<int, ColumnCount>& columns,
                                    uint32_t serverTime) {
    // Relies on the row having a cell for each field of the answer, since the positions come from
    // the field list.
    auto cell = [&](Column c) {
        return columns[c] == kAbsent ? QString() : nonEmpty(utf8(row[columns[c]]));
    };
    // No value means the cell was absent or empty, which keeps "not given" apart from a real 0.
    auto smallNumber = [&](Column c) -> std::optional<qint8> {
        const QString text = cell(c);
        if (text.isEmpty()) return std::nullopt;
        return static_cast<qint8>(KivCoreText::leadingInt(text));
    };
    KivEventsProfileData p;
    p.user = cell(Username);
    p.domain = cell(Domain);
    p.nick = cell(Nickname);
    p.name = cell(FirstName);
    p.surname = cell(LastName);
    p.sex = smallNumber(Sex);
    p.birthday = cell(Birthday);
    p.serverTime = serverTime;
    p.location = cell(Location);
    p.zodiac = smallNumber(Zodiac);
    p.phones = cell(Phone);
    const QString status = cell(Status);
    // Without a status text the record gets 9, the application's offline number.
    p.wireStatus = status.isEmpty() ? 9u : static_cast<quint32>(KivCoreText::leadingInt(status));
    p.statusUri = cell(StatusUri);
    p.statusTitle = cell(StatusTitle);
    p.statusDescription = cell(StatusDesc);
    return p;
}

// Repacks three separate flags into the bits 1, 2 and 4; VIS1 and VIS4 together give 5.
int visibilityOf(uint32_t flags) {
    int visibility = 0;
    if (flags & CONTACT_FLAG_VIS1) visibility |= 1;
    if (flags & CONTACT_FLAG_VIS2) visibility |= 2;
    if (flags & CONTACT_FLAG_VIS4) visibility |= 4;
    return visibility;
}

}  // namespace

QList<KivEventsGroupData> KivTablePacketTranslator::groups(const TDovContactList& list) {
    QList<KivEventsGroupData> out;
    for (uint32_t i = 0; list.groups != nullptr && i < list.group_num; ++i) {
        const TDovGroup& g = list.groups[i];
        if (g.flags & CONTACT_FLAG_REMOVED) continue;
        const QString name = nonEmpty(utf8(g.name));
        if (name.isEmpty()) continue;
        // The number is the position in the packet, skipped groups included: when group 0 is
        // removed, the next one is still 1.
        out.append(KivEventsGroupData::groupDataEvent(name, i, g.flags >> 24));
    }
    return out;
}

QList<KivEventsContactData> KivTablePacketTranslator::contacts(const TDovContactList& list) {
    QList<KivEventsContactData> out;
    out.reserve(qsizetype(list.contact_num));
    for (uint32_t i = 0; list.contacts != nullptr && i < list.contact_num; ++i) {
        const TDovContact& c = list.contacts[i];
        if (c.flags & CONTACT_FLAG_REMOVED) continue;
        // The null test must come first, as strlen needs a valid string. Addresses of up to four
        // bytes are dropped, so five is the shortest kept.
        if (c.email == nullptr || std::strlen(c.email) <= 4) continue;
        const std::optional<QString> email = utf8(c.email);
        if (!email) continue;
        KivEventsContactData d;
        d.email = *email;
        d.alias = nonEmpty(utf8(c.nick));
        d.visibility = visibilityOf(c.flags);
        // The not-authorized group replaces the contact's own one, and the phone branch below
        // overrides both.
        d.groupId = (c.server_flags & CONTACT_SERVER_FLAG_NOT_AUTHORIZED) ? KivContactListIds::kNotAuthorizedGroup
                                                                          : c.group;
        if (c.flags & CONTACT_FLAG_PHONE) {
            // A phone contact gets no status fields or user agent from the packet; the record's
            // defaults stay.
            d.phoneContact = true;
            d.groupId = KivContactListIds::kPhoneGroup;
        } else {
            d.statusDescription = nonEmpty(utf8(c.status_desc));
            d.wireStatus = c.status;
            d.statusUri = nonEmpty(utf8(c.spec_status_uri));
            d.statusTitle = nonEmpty(utf8(c.status_title));
            d.userAgent = nonEmpty(utf8(c.user_agent));
        }
        if (c.phone != nullptr && std::strlen(c.phone) > 1) d.phones = nonEmpty(utf8(c.phone));
        // Derived from the position, so skipped contacts leave holes: the entry at index 2 gets
        // the base plus 2 even when the first two are left out.
        d.userId = i + KivContactListIds::kServerContactIdBase;
        out.append(std::move(d));
    }
    return out;
}

QList<KivEventsProfileData> KivTablePacketTranslator::profiles(const TDovAnketa& anketa) {
    QList<KivEventsProfileData> out;
    if (anketa.status != 1 || anketa.rows == nullptr) return out;
    // Looked up once, as the rows share one column layout.
    const std::array<int, ColumnCount> columns = findColumns(anketa);
    for (uint32_t r = 0; r < anketa.rows_num; ++r)
        if (anketa.rows[r] != nullptr)
            out.append(profileFromRow(anketa.rows[r], columns, anketa.server_time));
    return out;
}
