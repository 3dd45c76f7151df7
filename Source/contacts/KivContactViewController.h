// One contact of the list: its record, ids, display status and the stack of
// unseen-event pictures shown in place of its status icon.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "KivContactData.h"

class KivContactListController;
class KivContactListTableRowController;

class KivContactViewController {
  public:
    using Row = KivContactListTableRowController;

    // Takes the record and becomes its parent.
    KivContactViewController(KivContactData data, quint32 contactId, quint32 groupId, Row* parent);

    KivContactData& data() { return data_; }
    const KivContactData& data() const { return data_; }
    quint32 contactId() const { return contactId_; }
    // Only while the contact is in no group: a group indexes its contacts by id.
    void setContactId(quint32 contactId) { contactId_ = contactId; }
    quint32 groupId() const { return groupId_; }
    // Stores the id and sets the status the group implies: not authorized,
    // temporary, or phone contact ("+" and the first custom number); in any
    // other group the record's own status shows. Raises no notice.
    void setGroupId(quint32 groupId);
    // Target group of a pending move, -1 when none.
    qint64 newGroupId() const { return newGroupId_; }
    void setNewGroupId(qint64 groupId) { newGroupId_ = groupId; }

    Row* parent() const { return parent_; }
    KivContactListController* holder() const { return holder_; }
    void setHolder(KivContactListController* holder) { holder_ = holder; }

    // The status and title shown; equal to the record's unless the group
    // implies one.
    int displayStatus() const { return displayStatus_; }
    const QString& displayTitle() const { return displayTitle_; }

    // Applies a presence change (a wire status when `uri` is given, else an
    // application status) and says whether it calls for a status notice:
    // `alert` set, the new status not offline, grey or phone, and both the
    // status number and its shown title changed.
    bool setStatus(int status, const QString& title, const QString& description, const QString& uri,
                   bool alert, const KivTextLookup& text);
    void makeOffline();
    // Offline, not authorized and temporary contacts are not online.
    bool isOnline() const;

    // Always notify about this contact's status changes.
    bool notify() const { return notify_; }
    void setNotify(bool notify) { notify_ = notify; }

    // Orderings of the list: online before offline, then by alias (plain,
    // case-sensitive); or by status rank, then as by alias.
    static bool compareAlias(const KivContactViewController& a, const KivContactViewController& b);
    static bool compareStatus(const KivContactViewController& a, const KivContactViewController& b);
    // The rank of a status in the status ordering (lower first).
    static int statusRank(int status);

    // Unseen events. The container counts them and blinks the contact.
    void startAnimateOnMessage(const QString& picture);
    void stopAnimateOnMessage();
    const QStringList& eventQueue() const { return eventImages_; }
    void setEventQueue(const QStringList& pictures) { eventImages_ = pictures; }
    // The unseen-event picture an incoming message with `flags` starts, or an
    // empty text for none: nothing for a typing notice; "authorize_request"
    // for an authorization request from a temporary contact (none from
    // others); otherwise "wakeup_d" for a wake-up, "middle_antispam" from a
    // temporary contact while the antispam setting is 1, else "message". The
    // caller starts it unless the conversation is already in front.
    QString eventPictureForMessage(quint32 flags, int antispam) const;
    // The picture shown in place of the status icon: the top event, else the status.
    QString shownImage() const;

    // True, with `show` false, when the next birthday is 0 to `daysWindow`
    // days from `today`. With `show` true: marks the birthday (and starts a
    // birthday event) when it is today, and returns false.
    bool checkForBirthday(bool show, const QDate& today, int daysWindow);
    bool birthday() const { return birthday_; }

  private:
    KivContactData data_;
    quint32 groupId_;
    qint64 newGroupId_ = -1;
    quint32 contactId_;
    int displayStatus_ = -1;
    QString displayTitle_;
    bool notify_ = false;
    bool birthday_ = false;
    QStringList eventImages_;
    Row* parent_;
    KivContactListController* holder_ = nullptr;
};
