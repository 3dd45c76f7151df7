/*
 * Presents the container's groups and contacts to Qt views as a two-level tree, or as one flat
 * list when grouping is off. `rebuild` lays out sections of sorted rows under a model reset, and
 * later changes arrive one at a time and become row inserts, moves, removals or repaints. Two
 * structures must stay in step: the sorted rows of each section, and `placed_`, which maps a shown
 * contact to its section and to the key it was sorted under. That stored key is how a row is found
 * again by binary search, even after the contact's own data has changed. Nothing is shown until a
 * rebuild finds the container signed in.
 */
#include "KivContactListModel.h"

#include <QMimeData>

#include <algorithm>

#include "KivContactListController.h"
#include "KivContactListTableRowController.h"
#include "KivContactListTypes.h"
#include "KivContactViewController.h"
#include "KivGroupViewController.h"

KivContactListModel::KivContactListModel(KivContactListController& container)
    : container_(container) {}

KivContactListModel::~KivContactListModel() = default;

// ---- What is shown, and in which order ----

bool KivContactListModel::grouped() const {
    return container_.options().sortByGroups;
}

// Ignored contacts are hidden whatever the options say. With the online-only option, contacts of
// the phone group still pass while offline.
bool KivContactListModel::passesFilter(const KivContactViewController& contact) const {
    if (contact.data().isIgnored()) return false;
    if (!container_.options().onlineContactsOnly) return true;
    return contact.isOnline() || contact.groupId() == KivContactListIds::kPhoneGroup;
}

// A regular group keeps its header even when empty, while a special group needs at least one
// contact to appear.
bool KivContactListModel::groupShown(const KivGroupViewController& group) const {
    return !group.isSpecial() || group.contactsCount(false) > 0;
}

// Takes a snapshot of what the ordering depends on. Rows are compared by these copies and not by
// live contact data, so a changed contact cannot silently break the sorted order before
// `contactChanged` handles it.
KivContactListModel::Key KivContactListModel::keyFor(
    const KivContactViewController& contact) const {
    Key key;
    key.rank = KivContactViewController::statusRank(contact.displayStatus());
    key.online = contact.isOnline();
    key.alias = contact.data().alias();
    key.contactId = contact.contactId();
    key.self = &contact;
    return key;
}

// The list's orderings (status rank first when sorting by status; online
// before offline; alias), made total by id and identity.
bool KivContactListModel::less(const Key& a, const Key& b) const {
    // The options are read at each comparison, so rows sorted under one setting cannot be searched
    // under another; a change of sorting has to be followed by `rebuild`.
    if (container_.options().sortByStatus && a.rank != b.rank) return a.rank < b.rank;
    if (a.online != b.online) return a.online;
    // Case-sensitive comparison puts capitals first: of two online contacts with equal rank, "Zoe"
    // comes before "adam".
    if (const int byAlias = QString::compare(a.alias, b.alias, Qt::CaseSensitive))
        return byAlias < 0;
    // Two contacts may share rank, presence and alias. Without these tie-breakers their keys would
    // be equal and `rowOf` could land on the wrong one.
    if (a.contactId != b.contactId) return a.contactId < b.contactId;
    return std::less<const void*>()(a.self, b.self);
}

int KivContactListModel::lowerBound(const Section& section, const Key& key) const {
    auto at =
        std::lower_bound(section.rows.begin(), section.rows.end(), key,
                         [this](const Entry& entry, const Key& k) { return less(entry.key, k); });
    return static_cast<int>(at - section.rows.begin());
}

// Finds a shown contact's row in logarithmic time. It needs the key stored at placement; a fresh
// `keyFor` may already sort elsewhere. The assertion catches a `placed_` key that differs from the
// one in the row.
int KivContactListModel::rowOf(const Section& section, const Placement& placement) const {
    const int row = lowerBound(section, placement.key);
    Q_ASSERT(row < static_cast<int>(section.rows.size()) &&
             section.rows[static_cast<size_t>(row)].key.self == placement.key.self);
    return row;
}

// Compares addresses without dereferencing `group`, so `syncGroup` can ask about a group that has
// left the container. The flat list's section has a null group.
KivContactListModel::Section* KivContactListModel::sectionOfGroup(
    const KivGroupViewController* group) const {
    for (const auto& section : sections_)
        if (section->group == group) return section.get();
    return nullptr;
}

int KivContactListModel::sectionRow(const Section* section) const {
    for (size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].get() == section) return static_cast<int>(i);
    return -1;
}

// Decides where a contact belongs now, with null meaning that it should have no row: the model is
// inactive, the filter rejects the contact, or its group has no section or is collapsed.
KivContactListModel::Section* KivContactListModel::targetSection(
    const KivContactViewController& contact) const {
    if (!active_ || !passesFilter(contact)) return nullptr;
    if (!grouped()) return sections_.empty() ? nullptr : sections_.front().get();
    Section* section = sectionOfGroup(container_.groupWithId(contact.groupId()));
    // The group must actually hold the contact; carrying the group's id is not enough to get a row
    // there.
    return section && section->group->expanded() && section->group->contains(&contact) ? section
                                                                                       : nullptr;
}

// In the flat list contacts sit directly under the root, so their parent is the invalid index. A
// group's index carries a null internal pointer, which is what tells it apart from a contact's
// index.
QModelIndex KivContactListModel::sectionParent(const Section* section) const {
    if (!grouped()) return {};
    return createIndex(sectionRow(section), 0, nullptr);
}

std::vector<KivContactViewController*> KivContactListModel::shownContactsOf(
    const KivGroupViewController& group) const {
    std::vector<KivContactViewController*> shown;
    // Expansion counts only when grouping is on; the flat list shows contacts of collapsed groups
    // too.
    if (grouped() && !group.expanded()) return shown;
    for (const auto& row : group.contacts())
        if (passesFilter(*row->contact())) shown.push_back(row->contact());
    return shown;
}

// Fills and sorts a section without announcing anything, so the caller brackets it with a reset or
// a row insertion. Clearing the rows does not clear their old entries in `placed_`; the caller has
// to remove those first.
void KivContactListModel::fillSection(Section& section,
                                      const std::vector<KivContactViewController*>& contacts) {
    section.rows.clear();
    section.rows.reserve(contacts.size());
    for (KivContactViewController* contact : contacts)
        section.rows.push_back({keyFor(*contact), contact});
    std::sort(section.rows.begin(), section.rows.end(),
              [this](const Entry& a, const Entry& b) { return less(a.key, b.key); });
    // The section's address is kept here and in contact indexes. It stays valid when `sections_`
    // grows or shifts because each section is a separate heap object.
    for (const Entry& entry : section.rows) placed_.insert(entry.contact, {&section, entry.key});
}

// ---- Building and updating ----

void KivContactListModel::rebuild() {
    beginResetModel();
    sections_.clear();
    placed_.clear();
    dirtyGroups_.clear();
    // In any other view state the model ends up empty, and `active_` makes the update methods
    // leave it so until the next rebuild.
    active_ = container_.registeredView() == KivContactListController::kSignedIn;
    if (active_) {
        std::vector<KivGroupViewController*> groups;
        for (const auto& row : container_.groups()) groups.push_back(row->group());
        std::sort(groups.begin(), groups.end(), &KivGroupViewController::sortByIndex);
        if (grouped()) {
            for (KivGroupViewController* group : groups) {
                if (!groupShown(*group)) continue;
                sections_.push_back(std::make_unique<Section>(Section{group, {}}));
                fillSection(*sections_.back(), shownContactsOf(*group));
            }
        } else {
            std::vector<KivContactViewController*> all;
            for (KivGroupViewController* group : groups) {
                const auto shown = shownContactsOf(*group);
                all.insert(all.end(), shown.begin(), shown.end());
            }
            // The single flat section is created even with no contacts to show, so that a later
            // `contactChanged` has somewhere to insert its row.
            sections_.push_back(std::make_unique<Section>(Section{nullptr, {}}));
            fillSection(*sections_.back(), all);
        }
    }
    endResetModel();
}

void KivContactListModel::insertEntry(Section* section, KivContactViewController* contact,
                                      Key key) {
    // The row is computed before the insertion is announced, since Qt needs the final position up
    // front and the rows must not change until `beginInsertRows` has run.
    const int row = lowerBound(*section, key);
    beginInsertRows(sectionParent(section), row, row);
    section->rows.insert(section->rows.begin() + row, Entry{key, contact});
    placed_.insert(contact, {section, std::move(key)});
    endInsertRows();
}

void KivContactListModel::removeEntry(Section* section, int row) {
    beginRemoveRows(sectionParent(section), row, row);
    // The contact is read from the row, so this has to come before the erase.
    placed_.remove(section->rows[static_cast<size_t>(row)].contact);
    section->rows.erase(section->rows.begin() + row);
    endRemoveRows();
}

// Brings one contact's row up to date after any change: it is inserted, removed, taken to another
// section, moved within its own, or just repainted. The old position comes from the stored key and
// the new one from the current data.
void KivContactListModel::contactChanged(KivContactViewController* contact) {
    if (!active_) return;
    Section* target = targetSection(*contact);
    Key key = keyFor(*contact);
    auto placed = placed_.find(contact);
    if (placed != placed_.end()) {
        Section* section = placed->section;
        const int from = rowOf(*section, *placed);
        if (section == target) {
            // The search runs while the row still holds its old key, so the rows are still in
            // order and `to` counts positions before the move, as `beginMoveRows` expects.
            const int to = lowerBound(*section, key);
            const QModelIndex parent = sectionParent(section);
            int now = from;
            // A destination of `from` or `from + 1` leaves the row where it is, and
            // `beginMoveRows` rejects such a move.
            if (to != from && to != from + 1) {
                beginMoveRows(parent, from, from, parent, to);
                Entry entry = std::move(section->rows[static_cast<size_t>(from)]);
                section->rows.erase(section->rows.begin() + from);
                // Erasing the row shifts later ones up by one. Moving row 0 to just before row 3
                // gives `to` = 3, but the entry is inserted at 2; moving row 3 to row 1 gives 1
                // unchanged.
                now = to > from ? to - 1 : to;
                section->rows.insert(section->rows.begin() + now, std::move(entry));
                endMoveRows();
            }
            // Both copies of the key are replaced together, even when the row did not move, since
            // the next `rowOf` compares one against the other.
            section->rows[static_cast<size_t>(now)].key = key;
            placed->key = std::move(key);
            const QModelIndex changed = index(now, 0, parent);
            emit dataChanged(changed, changed);
            return;
        }
        // This erases the contact's entry from `placed_`, so the `placed` iterator must not be
        // used from here on.
        removeEntry(section, from);
    }
    if (target) insertEntry(target, contact, std::move(key));
}

// Works from the stored placement alone, so it does not matter if the contact's group or status
// has already changed. A contact that is not shown is ignored.
void KivContactListModel::contactRemoved(KivContactViewController* contact) {
    auto placed = placed_.find(contact);
    if (placed == placed_.end()) return;
    Section* section = placed->section;
    removeEntry(section, rowOf(*section, *placed));
}

// Relies on `sections_` being ordered by `sortByIndex`, as `rebuild` leaves it, to find the place
// for the new header.
void KivContactListModel::insertSection(KivGroupViewController* group) {
    auto section = std::make_unique<Section>(Section{group, {}});
    auto at = std::lower_bound(sections_.begin(), sections_.end(), group,
                               [](const auto& s, const KivGroupViewController* g) {
                                   return KivGroupViewController::sortByIndex(s->group, g);
                               });
    const int row = static_cast<int>(at - sections_.begin());
    beginInsertRows({}, row, row);
    Section* inserted = sections_.insert(at, std::move(section))->get();
    // Filled before `endInsertRows`, so the contacts arrive as part of the new group and need no
    // insertion signals of their own.
    fillSection(*inserted, shownContactsOf(*group));
    endInsertRows();
}

void KivContactListModel::removeSection(Section* section) {
    const int row = sectionRow(section);
    beginRemoveRows({}, row, row);
    // The placements point at the section about to be destroyed, so they go first.
    for (const Entry& entry : section->rows) placed_.remove(entry.contact);
    sections_.erase(sections_.begin() + row);
    endRemoveRows();
}

// Reconciles one group's header with the container: adds it, removes it, or announces changed
// data. It leaves the contact rows of a section already on display alone; those are handled by
// `contactChanged` and `contactRemoved`.
void KivContactListModel::syncGroup(KivGroupViewController* group) {
    if (!active_ || !grouped()) return;
    const bool known = std::any_of(container_.groups().begin(), container_.groups().end(),
                                   [group](const auto& row) { return row->group() == group; });
    Section* section = sectionOfGroup(group);
    // The group is dereferenced only after it was found in the container by address.
    const bool shown = known && groupShown(*group);
    if (shown && !section) {
        insertSection(group);
    } else if (!shown && section) {
        removeSection(section);
    } else if (section) {
        const QModelIndex row = createIndex(sectionRow(section), 0, nullptr);
        emit dataChanged(row, row);
    }
}

void KivContactListModel::groupChanged(KivGroupViewController* group) {
    if (!group || !active_) return;
    // Inside a batch the group is merely noted, and the set keeps it once however many of its
    // contacts change.
    if (batchDepth_ > 0)
        dirtyGroups_.insert(group);
    else
        syncGroup(group);
}

// Call this while the group still holds its contacts. When grouped, removing the section takes its
// rows along and the loop finds nothing left; in the flat list the loop is what removes them.
void KivContactListModel::groupRemoved(KivGroupViewController* group) {
    dirtyGroups_.erase(group);
    if (!active_) return;
    if (Section* section = grouped() ? sectionOfGroup(group) : nullptr) removeSection(section);
    for (const auto& row : group->contacts()) contactRemoved(row->contact());
}

// Expects `expanded()` to have its new value already. Existing rows are removed and the current
// ones inserted, so collapsing ends after the first half because `shownContactsOf` returns
// nothing.
void KivContactListModel::groupExpansionChanged(KivGroupViewController* group) {
    Section* section = active_ && grouped() ? sectionOfGroup(group) : nullptr;
    if (!section) return;
    const QModelIndex parent = sectionParent(section);
    if (!section->rows.empty()) {
        beginRemoveRows(parent, 0, static_cast<int>(section->rows.size()) - 1);
        for (const Entry& entry : section->rows) placed_.remove(entry.contact);
        section->rows.clear();
        endRemoveRows();
    }
    const auto shown = shownContactsOf(*group);
    if (!shown.empty()) {
        // The announced range has to match what `fillSection` puts in, which is why the shown
        // contacts are collected beforehand.
        beginInsertRows(parent, 0, static_cast<int>(shown.size()) - 1);
        fillSection(*section, shown);
        endInsertRows();
    }
    // The header itself changed as well, through `ExpandedRole`.
    emit dataChanged(parent, parent);
}

// For changes of picture, blink phase or birthday mark. None of these is part of the sort key, so
// the row keeps its place.
void KivContactListModel::contactRepainted(const KivContactViewController* contact) {
    const QModelIndex at = indexOfContact(contact);
    if (at.isValid())
        emit dataChanged(at, at, {StatusImageRole, StatusImageVisibleRole, BirthdayRole});
}

// Batches may nest, and each call needs a matching `endBatch`. Only group headers are deferred;
// contact rows keep updating at once.
void KivContactListModel::beginBatch() {
    ++batchDepth_;
}

void KivContactListModel::endBatch() {
    if (--batchDepth_ > 0) return;
    std::unordered_set<KivGroupViewController*> dirty;
    // Emptying the member set first means that a group noted by a slot reacting to these signals
    // cannot disturb the loop.
    dirty.swap(dirtyGroups_);
    for (KivGroupViewController* group : dirty) syncGroup(group);
}

// ---- The item model ----

QModelIndex KivContactListModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) {
        // Group rows get a null internal pointer and contact rows their section; `parent`,
        // `rowCount` and `rowController` depend on this distinction.
        if (grouped())
            return row < static_cast<int>(sections_.size()) ? createIndex(row, 0, nullptr)
                                                            : QModelIndex();
        if (sections_.empty() || row >= static_cast<int>(sections_.front()->rows.size())) return {};
        return createIndex(row, 0, sections_.front().get());
    }
    // A non-null pointer marks the parent as a contact, which has no children.
    if (parent.internalPointer() || !grouped() ||
        parent.row() >= static_cast<int>(sections_.size()))
        return {};
    Section* section = sections_[static_cast<size_t>(parent.row())].get();
    return row < static_cast<int>(section->rows.size()) ? createIndex(row, 0, section)
                                                        : QModelIndex();
}

QModelIndex KivContactListModel::parent(const QModelIndex& child) const {
    // A flat-list contact also carries a section pointer, so the grouping check is needed to
    // report it as top level.
    if (!child.isValid() || !child.internalPointer() || !grouped()) return {};
    return sectionParent(static_cast<const Section*>(child.internalPointer()));
}

int KivContactListModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0) return 0;
    if (!parent.isValid()) {
        if (grouped()) return static_cast<int>(sections_.size());
        return sections_.empty() ? 0 : static_cast<int>(sections_.front()->rows.size());
    }
    if (parent.internalPointer() || !grouped()) return 0;
    return static_cast<int>(sections_[static_cast<size_t>(parent.row())]->rows.size());
}

int KivContactListModel::columnCount(const QModelIndex&) const {
    return 1;
}

// Turns an index back into the container's row object. An invalid index or one of another model,
// such as a proxy's, gives null. The row number is used unchecked, so the index must be current.
KivContactListTableRowController* KivContactListModel::rowController(const QModelIndex& at) const {
    if (!at.isValid() || at.model() != this) return nullptr;
    if (auto* section = static_cast<const Section*>(at.internalPointer()))
        return section->rows[static_cast<size_t>(at.row())].contact->parent();
    // Reached for group headers alone, since flat-list indexes carry their section.
    return sections_[static_cast<size_t>(at.row())]->group->parent();
}

QModelIndex KivContactListModel::indexOfContact(const KivContactViewController* contact) const {
    auto placed = placed_.constFind(contact);
    if (placed == placed_.cend()) return {};
    return createIndex(rowOf(*placed->section, *placed), 0, placed->section);
}

QModelIndex KivContactListModel::indexOfGroup(const KivGroupViewController* group) const {
    const Section* section = grouped() ? sectionOfGroup(group) : nullptr;
    return section ? createIndex(sectionRow(section), 0, nullptr) : QModelIndex();
}

QVariant KivContactListModel::data(const QModelIndex& at, int role) const {
    const KivContactListTableRowController* row = rowController(at);
    if (!row) return {};
    // Each branch for a group returns, so the code below can count on a contact row.
    if (const KivGroupViewController* group = row->group()) {
        switch (role) {
            case Qt::DisplayRole:
                return group->title();
            case KindRole:
                return QStringLiteral("group");
            case GroupIdRole:
                return group->groupId();
            case ExpandedRole:
                return group->expanded();
            case GroupNameRole:
                return group->groupName();
            default:
                return {};
        }
    }
    const KivContactViewController* contact = row->contact();
    const KivContactData& data = contact->data();
    switch (role) {
        case Qt::DisplayRole:
            return data.alias();
        case Qt::DecorationRole:
            // The small picture, drawn by the row when pictures are shown.
            return data.hasAvatarSmall() ? QVariant(data.avatarSmall()) : QVariant();
        case KindRole:
            return QStringLiteral("contact");
        case GroupIdRole:
            return contact->groupId();
        case ContactIdRole:
            return contact->contactId();
        case EmailRole:
            return data.email();
        case StatusRole:
            return contact->displayStatus();
        case StatusImageRole:
            return contact->shownImage();
        case StatusImageVisibleRole:
            // The blink phase belongs to the container, which is asked at each read; the row
            // stores nothing about it.
            return container_.blinkVisible(contact);
        case StatusTitleRole:
            return data.statusTitle(contact->displayStatus(), container_.text());
        case StatusDescriptionRole:
            return data.statusDescription();
        case ClientImageRole:
            return KivContactData::clientImage(data.userAgentName());
        case BirthdayRole:
            return contact->birthday();
        default:
            return {};
    }
}

QHash<int, QByteArray> KivContactListModel::roleNames() const {
    // Starts from Qt's standard names so that roles such as the display role remain reachable by
    // name.
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert({{KindRole, "kind"},
                  {GroupIdRole, "groupId"},
                  {ExpandedRole, "expanded"},
                  {GroupNameRole, "groupName"},
                  {ContactIdRole, "contactId"},
                  {EmailRole, "email"},
                  {StatusRole, "status"},
                  {StatusImageRole, "statusImage"},
                  {StatusImageVisibleRole, "statusImageVisible"},
                  {StatusTitleRole, "statusTitle"},
                  {StatusDescriptionRole, "statusDescription"},
                  {ClientImageRole, "clientImage"},
                  {BirthdayRole, "birthday"}});
    return names;
}

// ---- Drag and drop ----

Qt::ItemFlags KivContactListModel::flags(const QModelIndex& at) const {
    Qt::ItemFlags result = QAbstractItemModel::flags(at);
    const KivContactListTableRowController* row = rowController(at);
    if (!row || !grouped()) return result;
    if (row->group() && !row->group()->isSpecial()) result |= Qt::ItemIsDropEnabled;
    if (row->contact() && KivContactListIds::isRegularGroup(row->contact()->groupId()))
        result |= Qt::ItemIsDragEnabled;
    return result;
}

QStringList KivContactListModel::mimeTypes() const {
    return {QString::fromLatin1(kContactMimeType)};
}

QMimeData* KivContactListModel::mimeData(const QModelIndexList& indexes) const {
    // Carries the first draggable contact of the selection and ignores the rest. The caller takes
    // ownership of the returned object.
    for (const QModelIndex& at : indexes) {
        const KivContactListTableRowController* row = rowController(at);
        if (row && row->contact() && (flags(at) & Qt::ItemIsDragEnabled)) {
            auto* data = new QMimeData;
            data->setData(QString::fromLatin1(kContactMimeType),
                          row->contact()->data().email().toUtf8());
            return data;
        }
    }
    return nullptr;
}

// The payload is an e-mail in UTF-8 and not a pointer, so a contact removed from the list during
// the drag is simply looked up in vain and gives null.
KivContactViewController* KivContactListModel::draggedContact(const QMimeData* data) const {
    if (!data || !data->hasFormat(QString::fromLatin1(kContactMimeType))) return nullptr;
    return container_.contactWithEmail(
        QString::fromUtf8(data->data(QString::fromLatin1(kContactMimeType))));
}

// Gives the group that would receive the contact, or null when the drop makes no sense: onto a
// contact row or empty space, onto a special group or the contact's present one, or from a group
// that is not regular.
KivGroupViewController* KivContactListModel::dropTarget(const QMimeData* data,
                                                        const QModelIndex& parent) const {
    const KivContactListTableRowController* row = rowController(parent);
    const KivContactViewController* contact = draggedContact(data);
    if (!grouped() || !row || !row->group() || !contact) return nullptr;
    KivGroupViewController* group = row->group();
    if (group->isSpecial() || group->groupId() == contact->groupId() ||
        !KivContactListIds::isRegularGroup(contact->groupId()))
        return nullptr;
    return group;
}

bool KivContactListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                          const QModelIndex& parent) const {
    return action == Qt::MoveAction && dropTarget(data, parent) != nullptr;
}

// Changes no rows here: the request goes out through `moveRequested`, and rows follow once the
// container reports the change. The checks are repeated because the list may have changed since
// `canDropMimeData` was asked.
bool KivContactListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                       const QModelIndex& parent) {
    KivGroupViewController* group = action == Qt::MoveAction ? dropTarget(data, parent) : nullptr;
    if (!group) return false;
    // `dropTarget` returned a group, so the same lookup has just found the contact and cannot be
    // null here.
    emit moveRequested(draggedContact(data)->data().email(), group->groupId());
    return true;
}
