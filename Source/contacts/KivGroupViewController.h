// One group of the contact list and the contacts in it, in the order they
// were added. Regular groups come from the server; the others are the
// application's own (phone contacts, not authorized, temporary).
#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

#include "KivTextLookup.h"

class KivContactListController;
class KivContactListTableRowController;
class KivContactViewController;

class KivGroupViewController {
  public:
    using Row = KivContactListTableRowController;

    KivGroupViewController(const QString& name, quint32 groupId, quint32 groupIndex, Row* parent);
    ~KivGroupViewController();

    quint32 groupId() const { return groupId_; }
    quint32 groupIndex() const { return groupIndex_; }
    void setGroupIndex(quint32 groupIndex) { groupIndex_ = groupIndex; }
    const QString& groupName() const { return groupName_; }
    void setGroupName(const QString& name) { groupName_ = name; }
    // The name a pending rename asked for.
    const QString& futureGroupName() const { return futureGroupName_; }
    void setFutureGroupName(const QString& name) { futureGroupName_ = name; }
    bool isSpecial() const;

    Row* parent() const { return parent_; }
    KivContactListController* holder() const { return holder_; }
    void setHolder(KivContactListController* holder) { holder_ = holder; }

    bool expanded() const { return expanded_; }
    void expandGroup(bool expanded) { expanded_ = expanded; }

    // The contact of the group that `contact` would duplicate: the same id
    // (for the shared temporary ids, the same id and e-mail).
    KivContactViewController* sameContact(const KivContactViewController& contact) const;
    // Refuses (and drops) a contact the group already holds;
    // otherwise the group takes it and gives it the group's id.
    KivContactViewController* addContact(std::unique_ptr<Row> row);
    // Gives the contact's row back to the caller; empty when it is not here.
    std::unique_ptr<Row> removeContact(KivContactViewController* contact);
    const std::vector<std::unique_ptr<Row>>& contacts() const { return contacts_; }
    bool contains(const KivContactViewController* contact) const;

    // First match in the group, exact comparison.
    KivContactViewController* contactWithId(quint32 contactId) const;
    KivContactViewController* contactWithEmail(const QString& email) const;
    KivContactViewController* contactWithNickname(const QString& nickname) const;
    KivContactViewController* contactWithPhone(const QString& phone) const;

    // Contacts that are not ignored; only the online ones when asked.
    int contactsCount(bool onlineOnly) const;
    // "name (online/total)" for a regular group, "name (total)" for the others.
    QString title() const;

    // Orders groups by ascending position.
    static bool sortByIndex(const KivGroupViewController* a, const KivGroupViewController* b);

    void makeAllContactsOffline();
    void deleteAllContacts() {
        byId_.clear();
        contacts_.clear();
    }

  private:
    KivContactViewController* scanForId(quint32 contactId) const;

    quint32 groupId_;
    quint32 groupIndex_;
    QString groupName_;
    QString futureGroupName_;
    bool expanded_ = true;
    std::vector<std::unique_ptr<Row>> contacts_;
    // Server ids are unique in a group: each one's contact.
    QHash<quint32, KivContactViewController*> byId_;
    Row* parent_;
    KivContactListController* holder_ = nullptr;
};
