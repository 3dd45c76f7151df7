/*
 * Derives what the list shows for one contact from its stored data and the group it sits in. The
 * not-authorized, temporary and phone groups override the stored status, so a change of status or
 * group goes through setGroupId, which recomputes the displayed values. Sorting, the online test
 * and the status picture read that derived status. Event pictures are stacked above it, and the
 * newest one hides the status picture until it is stopped.
 */
#include "KivContactViewController.h"

#include <array>

#include "KivBirthday.h"
#include "KivContactListController.h"
#include "KivContactListTypes.h"
#include "KivContactStatus.h"

using namespace KivContactStatus;

KivContactViewController::KivContactViewController(KivContactData data, quint32 contactId,
                                                   quint32 groupId, Row* parent)
    : data_(std::move(data)), groupId_(groupId), contactId_(contactId), parent_(parent) {
    data_.setParent(this);
    setGroupId(groupId);
}

// The displayed values are a snapshot, so setStatus and makeOffline call this with the unchanged
// group to refresh them. Moving to an ordinary group brings back the status held in data_.
void KivContactViewController::setGroupId(quint32 groupId) {
    groupId_ = groupId;
    switch (groupId) {
        case KivContactListIds::kNotAuthorizedGroup:
            displayStatus_ = kNotAuthorized;
            displayTitle_.clear();
            break;
        case KivContactListIds::kTemporaryGroup:
            displayStatus_ = kTemporary;
            displayTitle_.clear();
            break;
        case KivContactListIds::kPhoneGroup: {
            const QStringList& custom = data_.phones(true);
            displayStatus_ = kPhone;
            displayTitle_ = custom.isEmpty() ? QString() : u'+' + custom.first();
            break;
        }
        default:
            displayStatus_ = data_.status();
            displayTitle_ = data_.storedStatusTitle();
            break;
    }
}

bool KivContactViewController::setStatus(int status, const QString& title,
                                         const QString& description, const QString& uri, bool alert,
                                         const KivTextLookup& text) {
    if (status == 0) status = kOffline;
    const int oldStatus = displayStatus_;
    // Taken before data_ is overwritten, because the result compares old with new.
    const QString oldTitle = data_.statusTitle(displayStatus_, text);
    if (!uri.isEmpty())
        data_.setStatus(static_cast<uint32_t>(status), uri, title);
    else
        data_.setStatus(status, title);
    data_.setStatusDescription(description);
    setGroupId(groupId_);
    const int newStatus = displayStatus_;
    const bool quiet = newStatus == kOffline || newStatus == kNotAuthorized ||
                       newStatus == kTemporary || newStatus == kPhone;
    // Number and title must both differ: a new title on an unchanged status gives false, and so do
    // two statuses whose titles read the same.
    return alert && !quiet && newStatus != oldStatus &&
           data_.statusTitle(newStatus, text) != oldTitle;
}

void KivContactViewController::makeOffline() {
    data_.setStatus(kOffline, QString());
    setGroupId(groupId_);
}

bool KivContactViewController::isOnline() const {
    const int s = displayStatus_;
    // A phone contact (12) is not excluded, so it counts as online and sorts with the online ones
    // in compareAlias.
    return s != 3 && s != kOffline && s != kNotAuthorized && s != kTemporary;
}

bool KivContactViewController::compareAlias(const KivContactViewController& a,
                                            const KivContactViewController& b) {
    const bool aOnline = a.isOnline();
    if (aOnline != b.isOnline()) return aOnline;
    return QString::compare(a.data_.alias(), b.data_.alias(), Qt::CaseSensitive) < 0;
}

int KivContactViewController::statusRank(int status) {
    // User-defined statuses rank with online: 20 becomes 1 and gets rank 1. A status absent from
    // the table, such as 8, gets 0, level with free for chat.
    if (status > kPhone) status = kOnline;
    static constexpr std::array<int, 9> kOrder = {kFreeForChat, kOnline,        kInvisible,
                                                  kAway,        kDoNotDisturb,  kOffline,
                                                  kPhone,       kNotAuthorized, kTemporary};
    for (size_t i = 0; i < kOrder.size(); ++i)
        if (kOrder[i] == status) return static_cast<int>(i);
    return 0;
}

bool KivContactViewController::compareStatus(const KivContactViewController& a,
                                             const KivContactViewController& b) {
    const int aRank = statusRank(a.displayStatus_);
    const int bRank = statusRank(b.displayStatus_);
    if (aRank != bRank) return aRank < bRank;
    return compareAlias(a, b);
}

void KivContactViewController::startAnimateOnMessage(const QString& picture) {
    // Repeats are not counted: a picture started twice is gone after one stop.
    if (eventImages_.contains(picture)) return;
    eventImages_.append(picture);
    if (holder_) holder_->eventStarted(this, eventImages_.size() == 1);
}

void KivContactViewController::stopAnimateOnMessage() {
    if (eventImages_.isEmpty()) return;
    // Removes the newest picture, whichever event it belongs to. The holder's flag is true only
    // when the stack has just become empty, as it is true on start only for the first picture.
    eventImages_.removeLast();
    if (holder_) holder_->eventStopped(this, eventImages_.isEmpty());
}

QString KivContactViewController::eventPictureForMessage(quint32 flags, int antispam) const {
    constexpr quint32 kAuthorizationRequest = 0x08;
    constexpr quint32 kTypingNotice = 0x400;
    constexpr quint32 kWakeUp = 0x4000;
    const bool temporary = groupId_ == KivContactListIds::kTemporaryGroup;
    // The order decides when flags are combined: a typing notice suppresses any picture, even
    // together with a wake-up. An empty result means no picture.
    if (flags & kTypingNotice) return QString();
    if (flags & kAuthorizationRequest)
        return temporary ? QStringLiteral("authorize_request") : QString();
    if (flags & kWakeUp) return QStringLiteral("wakeup_d");
    if (temporary && antispam == 1) return QStringLiteral("middle_antispam");
    return QStringLiteral("message");
}

QString KivContactViewController::shownImage() const {
    return eventImages_.isEmpty() ? KivContactStatus::imageName(displayStatus_)
                                  : eventImages_.last();
}

bool KivContactViewController::checkForBirthday(bool show, const QDate& today, int daysWindow) {
    const int days = KivBirthday::daysToNextAnniversary(data_.birthDate(), today);
    if (days < 0) return false;
    if (days > daysWindow) {
        birthday_ = false;
        return false;
    }
    // True is returned only when asking without showing. With a window of 3 and 2 days left,
    // show=false gives true, while show=true gives false and changes nothing; the picture starts
    // only on the day itself.
    if (!show) return true;
    if (days == 0) {
        birthday_ = true;
        startAnimateOnMessage(QStringLiteral("birthday"));
    }
    return false;
}
