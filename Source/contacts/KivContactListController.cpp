/*
 * Owns the contact list as groups of rows and keeps the view model, the lookup indexes and the
 * unseen events in step with it. A load clears the old list, adds groups before contacts, and then
 * moves unseen events from old contacts to their new records. Presence changes are queued, merged
 * per e-mail and applied in short slices so that the main thread stays responsive. The indexes and
 * the event list hold plain pointers into the rows, so a contact must leave both before its row is
 * destroyed. Profile and birthday requests go out through paced queues.
 */
#include "KivContactListController.h"

#include <algorithm>

#include "KivContactListModel.h"
#include "KivContactListTableRowController.h"
#include "KivContactStatus.h"
#include "KivContactViewController.h"
#include "KivGroupViewController.h"
#include "KivMainThread.h"
#include "KivPacedQueue.h"
#include "KivTextFormat.h"
#include "string_numbers.h"

using namespace KivContactListIds;

namespace {

// A contact that changes status several times within this period is updated once, with its latest
// state.
constexpr std::chrono::milliseconds kStatusBatchPeriod(5000);
constexpr std::chrono::milliseconds kBlinkPeriod(500);
constexpr std::chrono::milliseconds kDetailsPeriod(4000);
constexpr std::chrono::milliseconds kBirthdayPeriod(1000);

QString trimPlus(const QString& phone) {
    qsizetype begin = 0;
    qsizetype end = phone.size();
    while (begin < end && phone[begin] == u'+') ++begin;
    while (end > begin && phone[end - 1] == u'+') --end;
    return phone.mid(begin, end - begin);
}

template <typename Key>
void addTo(QHash<Key, QVector<KivContactViewController*>>& index, const Key& key,
           KivContactViewController* contact) {
    // Empty keys are left out, so contacts without an e-mail do not gather under one entry and a
    // search for an empty text finds nothing.
    if (!key.isEmpty()) index[key].append(contact);
}

template <typename Key>
void removeFrom(QHash<Key, QVector<KivContactViewController*>>& index, const Key& key,
                KivContactViewController* contact) {
    auto it = index.find(key);
    if (it == index.end()) return;
    it->removeOne(contact);
    // Emptied entries are erased, so a key that is present has at least one contact.
    if (it->isEmpty()) index.erase(it);
}

}  // namespace

KivContactListController::KivContactListController(KivTextLookup text,
                                                   std::function<bool()> sessionUp, QObject* parent)
    : QObject(parent),
      text_(std::move(text)),
      sessionUp_(std::move(sessionUp)),
      model_(std::make_unique<KivContactListModel>(*this)),
      updateDetails_(std::make_unique<KivPacedQueue>(
          kDetailsPeriod, [this](const QString& email) { emit profileRequested(email); })),
      checkBirthdays_(std::make_unique<KivPacedQueue>(
          kBirthdayPeriod, [this](const QString& email) { emit birthdayCheckRequested(email); })) {
    timerStatuses_.setInterval(kStatusBatchPeriod);
    connect(&timerStatuses_, &QTimer::timeout, this,
            &KivContactListController::applyContactStatuses);
    timerStatuses_.start();
    // With a zero interval the timer fires when control is back in the event loop, which lets
    // input and painting run between two slices.
    sliceTimer_.setSingleShot(true);
    sliceTimer_.setInterval(0);
    connect(&sliceTimer_, &QTimer::timeout, this, &KivContactListController::applyNextSlice);
    // Set up but not started: contactHasEvent starts it with the first unseen event and stops it
    // after the last.
    timerEvents_.setInterval(kBlinkPeriod);
    connect(&timerEvents_, &QTimer::timeout, this, &KivContactListController::blink);
}

KivContactListController::~KivContactListController() = default;

void KivContactListController::setOptions(KivContactListOptions options) {
    assertMainThread();
    // Compared before options_ is overwritten below. A change in the other options does not
    // rebuild the list.
    const bool reshow = options.onlineContactsOnly != options_.onlineContactsOnly ||
                        options.sortByGroups != options_.sortByGroups ||
                        options.sortByStatus != options_.sortByStatus;
    options_ = std::move(options);
    if (reshow) refreshList();
}

// ---- The list ----

void KivContactListController::loadContactList(const KivContactListSnapshot& snapshot) {
    assertMainThread();
    beginContactList(snapshot.groups);
    addContacts(snapshot.contacts);
    contactsLoaded();
}

void KivContactListController::beginContactList(const QList<KivEventsGroupData>& groups) {
    assertMainThread();
    // setRegisterredView does nothing when the state is unchanged, so a load begun during another
    // load must clear the list itself. From any other state, the change to loading clears it.
    if (regState_ == kLoading)
        deleteAllContacts();
    else
        setRegisterredView(kLoading);
    for (const KivEventsGroupData& entry : groups)
        addGroup(Row::controllerForGroup(entry.groupName, entry.groupId, entry.groupIndex));
}

void KivContactListController::addContacts(const QList<KivEventsContactData>& contacts) {
    assertMainThread();
    // An upper bound, since an entry for a contact already in its group adds no new one.
    const qsizetype total = static_cast<qsizetype>(indexed_.size()) + contacts.size();
    indexed_.reserve(total);
    byEmail_.reserve(total);
    byAlias_.reserve(total);
    byId_.reserve(total);
    for (const KivEventsContactData& entry : contacts)
        addContact(Row::controllerForContact(contactRecord(entry), entry.userId, entry.groupId));
}

void KivContactListController::contactsLoaded() {
    assertMainThread();
    setRegisterredView(kSignedIn);
    // Needs the complete list, because each old contact with events is looked up by e-mail among
    // the new ones.
    reassignEvents();
    emit listLoaded();
    if (options_.birthday && options_.birthdayConnect) checkForBirthdays();
}

bool KivContactListController::addGroup(std::unique_ptr<Row> row) {
    assertMainThread();
    KivGroupViewController* group = row->group();
    // On a taken id the new row is destroyed with the argument, so the caller must not keep a
    // pointer to its group.
    if (groupWithId(group->groupId())) return false;
    group->setHolder(this);
    // The stored expansion state is set before the model hears of the group, so it first appears
    // in the right state.
    if (options_.groupExpanded) group->expandGroup(options_.groupExpanded(group->groupId()));
    groups_.push_back(std::move(row));
    model_->groupChanged(group);
    return true;
}

void KivContactListController::removeGroup(KivGroupViewController* group) {
    assertMainThread();
    auto at = std::find_if(groups_.begin(), groups_.end(),
                           [group](const auto& row) { return row->group() == group; });
    if (at == groups_.end()) return;
    // The model is told while the group and its rows still exist; they are destroyed by the erase
    // at the end.
    model_->groupRemoved(group);
    for (const auto& row : group->contacts()) {
        // Both the event list and the indexes would otherwise keep pointers to contacts that die
        // with the group.
        contactHasEvent(row->contact(), false);
        unindex(row->contact());
    }
    groups_.erase(at);
}

// Creates the phone, not-authorized and temporary groups on first use. Any other id must already
// exist; otherwise the result is null and addContact discards the row.
KivGroupViewController* KivContactListController::ensureSpecialGroup(quint32 groupId) {
    if (KivGroupViewController* group = groupWithId(groupId)) return group;
    uint16_t name = 0;
    quint32 position = 0;
    switch (groupId) {
        case kPhoneGroup:
            name = lng::kGroupPhoneContacts, position = kPhoneGroupPosition;
            break;
        case kNotAuthorizedGroup:
            name = lng::kGroupNotAuthorized, position = kNotAuthorizedGroupPosition;
            break;
        case kTemporaryGroup:
            name = lng::kGroupTemporary, position = kTemporaryGroupPosition;
            break;
        default:
            return nullptr;
    }
    auto row = Row::controllerForGroup(text_(name), groupId, position);
    // Moving the row hands over ownership but leaves the group object where it is, so this pointer
    // stays good after the move.
    KivGroupViewController* group = row->group();
    addGroup(std::move(row));
    return group;
}

KivContactViewController* KivContactListController::addContact(std::unique_ptr<Row> row) {
    assertMainThread();
    KivContactViewController* contact = row->contact();
    KivGroupViewController* group = ensureSpecialGroup(contact->groupId());
    if (!group) return nullptr;
    // A repeated contact only refreshes the status and description of the one already there. The
    // new row is destroyed on return, so callers must go on with the returned pointer, not their
    // own.
    if (KivContactViewController* existing = group->sameContact(*contact)) {
        const KivContactData& data = contact->data();
        existing->data().setStatus(data.status(), data.storedStatusTitle());
        existing->data().setStatusDescription(data.statusDescription());
        existing->setGroupId(existing->groupId());
        model_->contactChanged(existing);
        return existing;
    }
    contact->setHolder(this);
    // Runs before index(), so whatever the hook changes in the contact is already part of its
    // lookup keys.
    if (options_.loadStoredDetails && contact->groupId() < 1000 &&
        contact->groupId() != kPhoneGroup)
        options_.loadStoredDetails(*contact);
    group->addContact(std::move(row));
    index(contact);
    model_->contactChanged(contact);
    model_->groupChanged(group);
    return contact;
}

void KivContactListController::moveContactToGroup(KivContactViewController* contact,
                                                  quint32 groupId) {
    assertMainThread();
    KivGroupViewController* from = groupOf(contact);
    if (!from) return;
    model_->contactRemoved(contact);
    std::unique_ptr<Row> row = from->removeContact(contact);
    // Special groups exist only while they have contacts. After removeGroup the old group is
    // destroyed and its pointer must not be used.
    if (from->isSpecial() && from->contacts().empty())
        removeGroup(from);
    else
        model_->groupChanged(from);
    // Without a group to go to (or with its id taken there) the contact is gone.
    KivGroupViewController* to = groupWithId(groupId);
    if (!to || to->sameContact(*contact)) {
        // Returning destroys the row and the contact with it, so the event list and indexes must
        // let go first. The caller's pointer is dead afterwards.
        contactHasEvent(contact, false);
        unindex(contact);
        return;
    }
    // No reindexing is needed: e-mail, alias, phones and contact id do not depend on the group.
    to->addContact(std::move(row));
    model_->contactChanged(contact);
    model_->groupChanged(to);
}

std::unique_ptr<KivContactListController::Row> KivContactListController::removeContact(
    KivContactViewController* contact) {
    assertMainThread();
    KivGroupViewController* group = groupOf(contact);
    if (!group) return nullptr;
    model_->contactRemoved(contact);
    // Ownership passes to the caller through the returned row. The contact lives as long as that
    // row is held and is destroyed if the result is ignored.
    std::unique_ptr<Row> row = group->removeContact(contact);
    contactHasEvent(contact, false);
    unindex(contact);
    contact->setHolder(nullptr);
    contact->setContactId(kNotInListContact);
    // The group id changes only now because groupOf above needed the old one to find the contact.
    contact->setGroupId(kNotInListGroup);
    if (group->isSpecial() && group->contactsCount(false) == 0)
        removeGroup(group);
    else
        model_->groupChanged(group);
    return row;
}

KivContactViewController* KivContactListController::addTemporaryContact(const QString& email,
                                                                        const QString& nick) {
    assertMainThread();
    KivContactData data;
    data.setEmail(email);
    // setEmail ignores a text without exactly one "@", so a malformed address ends here and adds
    // nothing.
    if (data.email().isEmpty()) return nullptr;
    if (!nick.isEmpty()) data.setNick(nick);
    data.setStatus(KivContactStatus::kTemporary, QString());
    // If the temporary group already has this contact, the existing one is returned and the new
    // nick is not taken over.
    return addContact(
        Row::controllerForContact(std::move(data), kTemporaryContact, kTemporaryGroup));
}

void KivContactListController::contactDataChanged(KivContactViewController* contact) {
    assertMainThread();
    // Contacts outside the list, such as removed ones, are ignored; indexing them would make them
    // findable again.
    if (!indexed_.contains(contact)) return;
    // Works although the data has already changed, because unindex uses the keys saved when the
    // contact was indexed.
    unindex(contact);
    index(contact);
    model_->contactChanged(contact);
}

void KivContactListController::makeAllContactsOffline() {
    assertMainThread();
    // The queues are emptied first, so no status still waiting can bring a contact back online
    // afterwards.
    checkBirthdays_->clear();
    updateDetails_->clear();
    dropStatusQueues();
    model_->beginBatch();
    for (const auto& row : groups_) {
        row->group()->makeAllContactsOffline();
        for (const auto& contactRow : row->group()->contacts())
            model_->contactChanged(contactRow->contact());
        model_->groupChanged(row->group());
    }
    model_->endBatch();
}

void KivContactListController::deleteAllContacts() {
    assertMainThread();
    dropStatusQueues();
    // Must come before the groups go: it moves the rows with unseen events to retired_, so the
    // pointers in contactEvents_ stay valid and the events outlive the reload.
    retireContactsWithEvents();
    byEmail_.clear();
    byAlias_.clear();
    byPhone_.clear();
    byId_.clear();
    indexed_.clear();
    // The view lets go of the rows before they are destroyed.
    std::vector<std::unique_ptr<Row>> doomed = std::move(groups_);
    // The groups now belong to the local vector, which lives until the function returns, so the
    // rebuild below sees an empty list while the old rows still exist.
    groups_.clear();
    refreshList();
}

void KivContactListController::expandGroup(KivGroupViewController* group, bool expanded) {
    assertMainThread();
    if (group->expanded() == expanded) return;
    group->expandGroup(expanded);
    if (options_.storeGroupExpanded) options_.storeGroupExpanded(group->groupId(), expanded);
    model_->groupExpansionChanged(group);
}

KivGroupViewController* KivContactListController::groupWithId(quint32 groupId) const {
    for (const auto& row : groups_)
        if (row->group()->groupId() == groupId) return row->group();
    return nullptr;
}

quint32 KivContactListController::nextGroupIndex() const {
    bool any = false;
    quint32 highest = 0;
    for (const auto& row : groups_) {
        const quint32 position = row->group()->groupIndex();
        // Positions from 100 up are passed over: 0, 3 and 150 give 4. The flag tells "no group
        // yet", which gives 0, from a highest position of 0, which gives 1.
        if (position < 100 && (!any || position > highest)) highest = position, any = true;
    }
    return any ? highest + 1 : 0;
}

KivGroupViewController* KivContactListController::groupOf(
    const KivContactViewController* contact) const {
    KivGroupViewController* group = groupWithId(contact->groupId());
    // A matching id is not enough: a contact can carry a group's id without being one of its rows,
    // as a retired one may.
    return group && group->contains(contact) ? group : nullptr;
}

// ---- Lookups ----

void KivContactListController::index(KivContactViewController* contact) {
    IndexedKeys keys;
    keys.email = contact->data().email();
    keys.alias = contact->data().alias();
    keys.phones = contact->data().phonesAll();
    keys.contactId = contact->contactId();
    addTo(byEmail_, keys.email, contact);
    addTo(byAlias_, keys.alias, contact);
    // A number in both phone lists is entered twice. unindex walks the same saved list and so
    // takes it out twice.
    for (const QString& phone : keys.phones) addTo(byPhone_, phone, contact);
    byId_[keys.contactId].append(contact);
    indexed_.insert(contact, keys);
}

void KivContactListController::unindex(KivContactViewController* contact) {
    auto it = indexed_.find(contact);
    // Calling this for a contact that is not indexed is harmless.
    if (it == indexed_.end()) return;
    removeFrom(byEmail_, it->email, contact);
    removeFrom(byAlias_, it->alias, contact);
    for (const QString& phone : it->phones) removeFrom(byPhone_, phone, contact);
    auto id = byId_.find(it->contactId);
    if (id != byId_.end()) {
        id->removeOne(contact);
        if (id->isEmpty()) byId_.erase(id);
    }
    indexed_.erase(it);
}

KivContactViewController* KivContactListController::firstInListOrder(
    const QVector<KivContactViewController*>* found) const {
    if (!found || found->isEmpty()) return nullptr;
    if (found->size() == 1) return found->first();
    // Rare: the same key in several places. Walk the list in order.
    for (const auto& groupRow : groups_)
        for (const auto& row : groupRow->group()->contacts())
            if (found->contains(row->contact())) return row->contact();
    return found->first();
}

KivContactViewController* KivContactListController::contactWithEmail(const QString& email) const {
    auto it = byEmail_.constFind(email);
    return firstInListOrder(it == byEmail_.cend() ? nullptr : &*it);
}

KivContactViewController* KivContactListController::contactWithNickname(
    const QString& nickname) const {
    auto it = byAlias_.constFind(nickname);
    return firstInListOrder(it == byAlias_.cend() ? nullptr : &*it);
}

KivContactViewController* KivContactListController::contactWithPhone(const QString& phone) const {
    // Pluses are stripped from the searched number only; the index holds numbers as stored. "+123"
    // therefore finds a contact saved with "123".
    auto it = byPhone_.constFind(trimPlus(phone));
    return firstInListOrder(it == byPhone_.cend() ? nullptr : &*it);
}

KivContactViewController* KivContactListController::contactWithId(quint32 contactId) const {
    auto it = byId_.constFind(contactId);
    return firstInListOrder(it == byId_.cend() ? nullptr : &*it);
}

std::vector<KivContactViewController*> KivContactListController::contacts() const {
    std::vector<KivContactViewController*> all;
    for (const auto& groupRow : groups_)
        for (const auto& row : groupRow->group()->contacts()) all.push_back(row->contact());
    return all;
}

// ---- View state ----

void KivContactListController::setRegisterredView(int state) {
    assertMainThread();
    if (state == regState_) return;
    regState_ = state;
    // Any state but signed in empties the list. The signal follows, so its receivers see the list
    // already updated.
    if (state == kSignedIn)
        refreshList();
    else
        deleteAllContacts();
    emit registeredViewChanged(state);
}

void KivContactListController::refreshList() {
    assertMainThread();
    model_->rebuild();
}

// ---- Presence ----

void KivContactListController::setContactStatus(const KivContactStatusChange& change) {
    assertMainThread();
    auto it = pendingIndex_.find(change.email);
    // The older change is blanked, not erased, because erasing would shift the positions kept in
    // pendingIndex_. Changes for a, b, a leave a blank entry, b and a, with the index holding 1
    // for b and 2 for a.
    if (it != pendingIndex_.end()) pendingOrder_[*it].email.clear();
    // The size before the push is the position the new entry gets.
    pendingIndex_.insert(change.email, pendingOrder_.size());
    pendingOrder_.push_back(change);
}

void KivContactListController::dropStatusQueues() {
    pendingOrder_.clear();
    pendingIndex_.clear();
    applying_.clear();
    sliceTimer_.stop();
}

void KivContactListController::applyContactStatuses() {
    assertMainThread();
    if (pendingOrder_.empty()) return;
    // Changes gathered before the session went down no longer hold, so they are discarded, not
    // kept for the next one.
    if (!sessionUp_()) {
        dropStatusQueues();
        return;
    }
    // Appended behind what earlier slices left over, so an older change for the same contact is
    // applied before the newer one. Blanked entries are skipped.
    for (KivContactStatusChange& change : pendingOrder_)
        if (!change.email.isEmpty()) applying_.push_back(std::move(change));
    pendingOrder_.clear();
    pendingIndex_.clear();
    applyNextSlice();
}

void KivContactListController::applyNextSlice() {
    if (applying_.empty()) return;
    // Checked again because the session can end between two slices.
    if (!sessionUp_()) {
        applying_.clear();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    model_->beginBatch();
    while (!applying_.empty()) {
        applyStatusChange(applying_.front());
        applying_.pop_front();
        // Tested after a change is applied, so each slice makes progress even when one change uses
        // up the whole budget.
        if (std::chrono::nanoseconds(clock.nsecsElapsed()) >= sliceBudget_) break;
    }
    model_->endBatch();
    // Measured after endBatch, so the time the model spends on closing the batch counts too.
    longestSlice_ = std::max(longestSlice_, std::chrono::nanoseconds(clock.nsecsElapsed()));
    if (applying_.empty())
        emit statusBatchApplied();
    else
        sliceTimer_.start();
}

void KivContactListController::applyStatusChange(const KivContactStatusChange& change) {
    KivContactViewController* contact = contactWithEmail(change.email);
    // The contact may have been removed while its change was waiting.
    if (!contact) return;
    // The change carries a wire status word: converted whether or not a URI
    // came with it, so the invisible flag and status 3 never show raw.
    const int status = KivContactStatus::fromWire(change.wireStatus, change.uri);
    const bool notice =
        contact->setStatus(status, change.title, change.description, QString(), true, text_);
    contact->data().setUserAgent(change.agent);
    model_->contactChanged(contact);
    model_->groupChanged(groupOf(contact));
    // Either the general option or the contact's own setting is enough, but only when setStatus
    // reports something worth a notice.
    if (notice && (options_.popupStatus || contact->notify()))
        emit statusNotice(
            change.email, contact->data().alias(),
            KivTextFormat::fill(text_(lng::kNoticeStatusFormat),
                                {contact->data().statusTitle(contact->displayStatus(), text_)}));
}

// ---- Unseen events ----

void KivContactListController::contactHasEvent(KivContactViewController* contact,
                                               bool eventActive) {
    auto at = std::find(contactEvents_.begin(), contactEvents_.end(), contact);
    // New entries go to the back and a contact already listed keeps its place; showNextEvent
    // relies on this order.
    if (eventActive && at == contactEvents_.end()) contactEvents_.push_back(contact);
    if (!eventActive && at != contactEvents_.end()) contactEvents_.erase(at);
    if (contactEvents_.empty()) {
        timerEvents_.stop();
        // Without this, a stop in the hidden half of a blink would leave the flag hidden when the
        // next event arrives.
        blinkVisible_ = true;
    } else if (!timerEvents_.isActive()) {
        // Started only when idle, since restarting a running timer would put off the next blink
        // with each new event.
        timerEvents_.start();
    }
}

void KivContactListController::eventStarted(KivContactViewController* contact, bool first) {
    if (first) contactHasEvent(contact, true);
    // Attention is asked for once, however many events follow, until it is cancelled. The counter
    // below counts events, not contacts.
    if (!attentionRequested_) {
        attentionRequested_ = true;
        emit attentionRequested();
    }
    ++eventsCount_;
    emit eventsCountChanged(eventsCount_);
    model_->contactRepainted(contact);
}

void KivContactListController::eventStopped(KivContactViewController* contact, bool last) {
    eventsCount_ = std::max(0, eventsCount_ - 1);
    emit eventsCountChanged(eventsCount_);
    if (last) {
        contactHasEvent(contact, false);
        // Another contact may still have unseen events, so the request is withdrawn only when none
        // is left.
        if (attentionRequested_ && contactEvents_.empty()) {
            attentionRequested_ = false;
            emit attentionCancelled();
        }
    }
    model_->contactRepainted(contact);
}

bool KivContactListController::showNextEvent() {
    assertMainThread();
    if (contactEvents_.empty()) return false;
    // Picks the contact added last. Its events stay in place; this only asks for the conversation
    // to open.
    emit conversationRequested(contactEvents_.back()->data().email());
    return true;
}

void KivContactListController::removeAllEvents() {
    assertMainThread();
    std::vector<KivContactViewController*> had;
    // The loop runs over a local copy, so contactEvents_ is already empty while the queues are
    // being cleared.
    had.swap(contactEvents_);
    for (KivContactViewController* contact : had) {
        contact->setEventQueue({});
        model_->contactRepainted(contact);
    }
    // Comes after the loop, because some of the contacts visited there may be owned by retired_.
    retired_.clear();
    timerEvents_.stop();
    blinkVisible_ = true;
    eventsCount_ = 0;
    emit eventsCountChanged(eventsCount_);
    if (attentionRequested_) {
        attentionRequested_ = false;
        emit attentionCancelled();
    }
}

void KivContactListController::retireContactsWithEvents() {
    for (const auto& groupRow : groups_) {
        KivGroupViewController* group = groupRow->group();
        for (KivContactViewController* contact : contactEvents_) {
            // Contacts retired by an earlier load are in no group, so they are passed over and
            // stay where they are.
            if (!group->contains(contact)) continue;
            contact->setHolder(this);
            retired_.push_back(group->removeContact(contact));
        }
    }
}

void KivContactListController::reassignEvents() {
    assertMainThread();
    for (KivContactViewController*& contact : contactEvents_) {
        KivContactViewController* current = contactWithEmail(contact->data().email());
        // A contact missing from the new list keeps its entry and its retired row, so its events
        // are not lost and can be matched on a later load.
        if (!current || current == contact) continue;
        current->setEventQueue(contact->eventQueue());
        // The loop variable is a reference, so this replaces the entry in contactEvents_ itself.
        // The cleanup below then finds the old row unused.
        contact = current;
        model_->contactRepainted(current);
    }
    // Drop the old rows now replaced; keep those still carrying events.
    std::erase_if(retired_, [this](const auto& row) {
        return std::find(contactEvents_.begin(), contactEvents_.end(), row->contact()) ==
               contactEvents_.end();
    });
}

bool KivContactListController::blinkVisible(const KivContactViewController* contact) const {
    // A contact without events stays visible in both halves of the blink.
    return blinkVisible_ || contact->eventQueue().isEmpty();
}

void KivContactListController::blink() {
    blinkVisible_ = !blinkVisible_;
    for (KivContactViewController* contact : contactEvents_) model_->contactRepainted(contact);
    emit blinkTick(blinkVisible_);
}

// ---- Paced profile requests ----

void KivContactListController::updateDetails(KivContactViewController* contact) {
    assertMainThread();
    if (!sessionUp_()) return;
    // The e-mail is queued, not the pointer, so the contact may be removed before its turn comes.
    updateDetails_->append(contact->data().email());
}

void KivContactListController::checkForBirthdays() {
    assertMainThread();
    if (!sessionUp_()) return;
    // A repeated check starts over, so nobody is queued twice by two runs.
    checkBirthdays_->clear();
    // Read once, so a run across midnight judges all contacts by the same day.
    const QDate today = QDate::currentDate();
    for (const auto& groupRow : groups_) {
        const KivGroupViewController* group = groupRow->group();
        if (group->isSpecial()) continue;
        for (const auto& row : group->contacts()) {
            KivContactViewController* contact = row->contact();
            if (!contact->data().isIgnored() &&
                contact->checkForBirthday(false, today, options_.birthdayDaysCount))
                checkBirthdays_->append(contact->data().email());
        }
    }
}
