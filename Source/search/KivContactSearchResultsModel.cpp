/*
 * Holds the users found by a search as rows of a flat table and serves their cells, headings and
 * pictures to a Qt view. Rows arrive one at a time at the end, and sortBy reorders them on
 * request. Pictures can be added later, matched by email address because a row number may change
 * with sorting. Each change is announced with the signals Qt expects, so that views and persistent
 * indexes stay valid.
 */
#include "KivContactSearchResultsModel.h"

#include <algorithm>
#include <utility>

#include "KivMainThread.h"

namespace {
// Column titles, in column order.
constexpr int kTitles[] = {561, 562, 563, 564, 565, 566, 567};
}  // namespace

KivContactSearchResultsModel::KivContactSearchResultsModel(KivTextLookup text, QObject* parent)
    : QAbstractTableModel(parent), text_(std::move(text)) {}

int KivContactSearchResultsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : int(rows_.size());
}

int KivContactSearchResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant KivContactSearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const KivContactData& user = rows_[index.row()];
    // Email and status picture are answered for any column, so a caller can use whichever cell of
    // the row it has.
    if (role == EmailRole) return user.email();
    if (role == StatusImageRole) return KivContactData::statusImage(user.status());
    // Without a small avatar the photo cell falls through to the next test and comes back empty.
    if (role == Qt::DecorationRole && index.column() == photo && user.hasAvatarSmall())
        return user.avatarSmall();
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case nick:
            return user.nick();
        case email:
            return user.email();
        case name:
            return user.name();
        case surname:
            return user.surname();
        case gender:
            // The sex column is one letter wide.
            return user.sexString(text_).left(1);
        case age:
            return user.ageString();
        default:
            return {};
    }
}

QVariant KivContactSearchResultsModel::headerData(int section, Qt::Orientation orientation,
                                                  int role) const {
    // The range test also guards the access to kTitles, so columnCount_ must not exceed its seven
    // entries.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount_)
        return {};
    return text_ ? text_(uint16_t(kTitles[section])) : QString();
}

// The new row goes last whatever the current sorting; call sortBy again to place it.
void KivContactSearchResultsModel::append(const KivContactData& user) {
    assertMainThread();
    beginInsertRows({}, int(rows_.size()), int(rows_.size()));
    rows_.append(user);
    endInsertRows();
}

void KivContactSearchResultsModel::clear() {
    assertMainThread();
    // An empty table would give the range 0 to -1, which beginRemoveRows does not allow.
    if (rows_.isEmpty()) return;
    beginRemoveRows({}, 0, int(rows_.size()) - 1);
    rows_.clear();
    endRemoveRows();
}

void KivContactSearchResultsModel::sortBy(KivSearchSortCriterion criterion, bool ascending) {
    assertMainThread();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Remember which user each persistent index points at, by position before.
    const QModelIndexList before = persistentIndexList();
    // Maps old row to new row. If rows B, A, C are sorted to A, B, C, it holds 1, 0, 2.
    QList<int> positions(rows_.size());
    QList<std::pair<KivContactData, int>> tagged;
    tagged.reserve(rows_.size());
    for (int i = 0; i < rows_.size(); ++i) tagged.append({rows_[i], i});
    // Descending order swaps the arguments instead of negating the result: negation would call
    // equal users "less" both ways, which std::stable_sort does not permit. Users that compare
    // equal keep their previous order in either direction.
    std::stable_sort(tagged.begin(), tagged.end(), [&](const auto& a, const auto& b) {
        return ascending ? searchResultLess(a.first, b.first, criterion)
                         : searchResultLess(b.first, a.first, criterion);
    });
    for (int i = 0; i < tagged.size(); ++i) {
        rows_[i] = std::move(tagged[i].first);
        positions[tagged[i].second] = i;
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(positions[index.row()], index.column()));
    // Must happen before layoutChanged, so that a view's selection still points at the same users
    // when it redraws.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Gives the first exact match, or -1 if there is none.
int KivContactSearchResultsModel::rowWithEmail(const QString& email) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].email() == email) return i;
    return -1;
}

bool KivContactSearchResultsModel::setAvatarSmall(const QString& email, const QImage& image) {
    assertMainThread();
    const int row = rowWithEmail(email);
    // The user may no longer be in the table, for instance after clear; the picture is then
    // dropped and the caller gets false.
    if (row < 0) return false;
    rows_[row].setAvatarSmall(image);
    emit dataChanged(index(row, photo), index(row, photo), {Qt::DecorationRole});
    return true;
}
