/*
 * Keeps the contacts of one group as owned rows in the order they were added, plus an index by id
 * that points at those contacts for quick lookup. Adding first looks for a duplicate, then sets
 * the group's id, indexes the contact and takes the row; removing hands the row back and repairs
 * the index. The index holds one contact per id, so contacts under the shared temporary ids may be
 * found only by walking the rows. Counts and the title are worked out from the rows at each call.
 */
#include "KivGroupViewController.h"

#include <algorithm>

#include "KivContactListTableRowController.h"
#include "KivContactListTypes.h"
#include "KivContactViewController.h"

KivGroupViewController::KivGroupViewController(const QString& name, quint32 groupId,
                                               quint32 groupIndex, Row* parent)
    : groupId_(groupId), groupIndex_(groupIndex), groupName_(name), parent_(parent) {}

// Defined here, where the row type is complete, because destroying the owned rows needs its full
// definition.
KivGroupViewController::~KivGroupViewController() = default;

bool KivGroupViewController::isSpecial() const {
    return !KivContactListIds::isRegularGroup(groupId_);
}

KivContactViewController* KivGroupViewController::addContact(std::unique_ptr<Row> row) {
    KivContactViewController* contact = row->contact();
    if (sameContact(*contact)) return nullptr;
    contact->setGroupId(groupId_);
    // The first contact under a shared temporary id keeps the index entry; a later one, told apart
    // by e-mail, is found only through the rows.
    if (!byId_.contains(contact->contactId())) byId_.insert(contact->contactId(), contact);
    contacts_.push_back(std::move(row));
    return contact;
}

std::unique_ptr<KivGroupViewController::Row> KivGroupViewController::removeContact(
    KivContactViewController* contact) {
    auto at = std::find_if(contacts_.begin(), contacts_.end(),
                           [contact](const auto& row) { return row->contact() == contact; });
    if (at == contacts_.end()) return nullptr;
    // The row is moved out before the erase, which would otherwise destroy it.
    std::unique_ptr<Row> row = std::move(*at);
    contacts_.erase(at);
    auto id = byId_.find(contact->contactId());
    // The entry may belong to another contact with the same temporary id. With A and B added in
    // that order, removing B leaves A indexed, while removing A lets the scan put B in its place.
    if (id != byId_.end() && *id == contact) {
        byId_.erase(id);
        // Another contact may share a temporary id.
        if (KivContactViewController* other = scanForId(contact->contactId()))
            byId_.insert(other->contactId(), other);
    }
    return row;
}

bool KivGroupViewController::contains(const KivContactViewController* contact) const {
    const quint32 id = contact->contactId();
    if (byId_.value(id, nullptr) == contact) return true;
    // For an ordinary id the index has the final word; under a shared id it knows just one
    // contact, so the rows are searched.
    if (id != KivContactListIds::kTemporaryContact && id != KivContactListIds::kNotInListContact)
        return false;
    return std::any_of(contacts_.begin(), contacts_.end(),
                       [contact](const auto& row) { return row->contact() == contact; });
}

namespace {

template <typename Match>
KivContactViewController* firstContact(
    const std::vector<std::unique_ptr<KivContactListTableRowController>>& rows, Match match) {
    for (const auto& row : rows)
        if (match(*row->contact())) return row->contact();
    return nullptr;
}

}  // namespace

KivContactViewController* KivGroupViewController::sameContact(
    const KivContactViewController& contact) const {
    // Every temporary contact carries the same id: the e-mail tells them apart.
    const quint32 id = contact.contactId();
    if (id != KivContactListIds::kTemporaryContact && id != KivContactListIds::kNotInListContact)
        return contactWithId(id);
    // The comparison is exact, so two contacts with the same shared id and no e-mail count as one.
    const QString email = contact.data().email();
    return firstContact(contacts_, [id, &email](const KivContactViewController& c) {
        return c.contactId() == id && c.data().email() == email;
    });
}

KivContactViewController* KivGroupViewController::contactWithId(quint32 contactId) const {
    return byId_.value(contactId, nullptr);
}

KivContactViewController* KivGroupViewController::scanForId(quint32 contactId) const {
    return firstContact(contacts_, [contactId](const KivContactViewController& c) {
        return c.contactId() == contactId;
    });
}

KivContactViewController* KivGroupViewController::contactWithEmail(const QString& email) const {
    return firstContact(contacts_, [&email](const KivContactViewController& c) {
        return c.data().email() == email;
    });
}

KivContactViewController* KivGroupViewController::contactWithNickname(
    const QString& nickname) const {
    return firstContact(contacts_, [&nickname](const KivContactViewController& c) {
        return c.data().alias() == nickname;
    });
}

KivContactViewController* KivGroupViewController::contactWithPhone(const QString& phone) const {
    return firstContact(contacts_, [&phone](const KivContactViewController& c) {
        return c.data().phonesAll().contains(phone);
    });
}

int KivGroupViewController::contactsCount(bool onlineOnly) const {
    int count = 0;
    for (const auto& row : contacts_) {
        const KivContactViewController& c = *row->contact();
        if (!c.data().isIgnored() && (!onlineOnly || c.isOnline())) ++count;
    }
    return count;
}

// With five contacts, one of them ignored and two of the other four online, a regular group shows
// 2/4 and a special one 4.
QString KivGroupViewController::title() const {
    // One pass over the arguments: a server's group name is never read as a pattern.
    const QString total = QString::number(contactsCount(false));
    if (isSpecial()) return QStringLiteral("%1 (%2)").arg(groupName_, total);
    return QStringLiteral("%1 (%2/%3)")
        .arg(groupName_, QString::number(contactsCount(true)), total);
}

bool KivGroupViewController::sortByIndex(const KivGroupViewController* a,
                                         const KivGroupViewController* b) {
    if (a->groupIndex_ != b->groupIndex_) return a->groupIndex_ < b->groupIndex_;
    // Equal positions fall back to the id, so the result does not depend on the order the groups
    // came in.
    return a->groupId_ < b->groupId_;
}

void KivGroupViewController::makeAllContactsOffline() {
    for (const auto& row : contacts_) row->contact()->makeOffline();
}
