/*
 * Shows the contacts whose visibility value has the current page's bit set, as a two-column table
 * with a check box on the name. Choosing a page, a visibility change or a change of the list's
 * registered view rebuilds the rows from the contact list and drops the checks. Deleting checked
 * rows only asks the operations object to clear the bit; the table itself is rebuilt on the
 * visibility signal. Checks are kept by contact pointer rather than row number, so sorting does
 * not disturb them.
 */
#include "KivVisibilityListModel.h"

#include <algorithm>

#include "KivContactListController.h"
#include "KivContactOperations.h"
#include "KivContactViewController.h"
#include "KivMainThread.h"

KivVisibilityListModel::KivVisibilityListModel(KivContactListController& list,
                                               KivContactOperations& operations, QObject* parent)
    : QAbstractTableModel(parent), list_(list), operations_(operations) {
    connect(&operations_, &KivContactOperations::visibilityChanged, this,
            &KivVisibilityListModel::updateLists);
    connect(&list_, &KivContactListController::registeredViewChanged, this,
            &KivVisibilityListModel::updateLists);
}

void KivVisibilityListModel::setPage(int page) {
    // The page is an index into `kPageBits`, so it is held to 0 to 2: 5 becomes 2 and -1 becomes
    // 0.
    page_ = std::clamp(page, 0, 2);
    updateLists();
}

void KivVisibilityListModel::updateLists() {
    assertMainThread();
    beginResetModel();
    // Rows come back in the list's order, so an earlier sort is lost until sort() runs again.
    rows_.clear();
    checked_.clear();
    const int bit = kPageBits[page_];
    for (KivContactViewController* contact : list_.contacts())
        if (contact->data().visibility() & bit) rows_.push_back(contact);
    endResetModel();
}

int KivVisibilityListModel::deleteChecked() {
    const int bit = kPageBits[page_];
    int sent = 0;
    for (KivContactViewController* contact : rows_) {
        if (!checked_.contains(contact)) continue;
        // Clears this page's bit and leaves the others: with a bit of 2, a value of 6 would become
        // 4. Only requests that return 0 are counted.
        if (operations_.setVisibility(contact, contact->data().visibility() & ~bit) == 0) ++sent;
    }
    return sent;
}

QString KivVisibilityListModel::addressOf(const KivContactViewController& contact) {
    // With no number, value(0) is empty and the text is a bare "+".
    if (contact.groupId() == 103) return QStringLiteral("+") + contact.data().phonesAll().value(0);
    return contact.data().email();
}

int KivVisibilityListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int KivVisibilityListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant KivVisibilityListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const KivContactViewController* contact = rows_[size_t(index.row())];
    if (index.column() == NickColumn) {
        if (role == Qt::DisplayRole) return contact->data().alias();
        if (role == Qt::CheckStateRole)
            return checked_.contains(contact) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DecorationRole)
            return KivContactData::statusImage(contact->displayStatus());
    } else if (role == Qt::DisplayRole) {
        return addressOf(*contact);
    }
    return {};
}

bool KivVisibilityListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != NickColumn || role != Qt::CheckStateRole)
        return false;
    const KivContactViewController* contact = rows_[size_t(index.row())];
    // Any other value, a partial check included, unchecks the contact.
    if (value.toInt() == Qt::Checked)
        checked_.insert(contact);
    else
        checked_.remove(contact);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags KivVisibilityListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == NickColumn) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant KivVisibilityListModel::headerData(int section, Qt::Orientation orientation,
                                            int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return headings_.value(section);
    if (role != Qt::UserRole) return {};
    // The key a column sorts by; the headings are the window's texts.
    return section == NickColumn ? QStringLiteral("nick") : QStringLiteral("email");
}

void KivVisibilityListModel::sort(int column, Qt::SortOrder order) {
    if (column != NickColumn && column != EmailColumn) return;
    auto key = [column](const KivContactViewController* c) {
        return column == NickColumn ? c->data().alias() : c->data().email();
    };
    emit layoutAboutToBeChanged();
    std::stable_sort(rows_.begin(), rows_.end(), [&](auto* a, auto* b) {
        // Descending order reverses the test, not the finished result, so contacts with equal keys
        // keep their present order either way.
        const int cmp = QString::compare(key(a), key(b), Qt::CaseSensitive);
        return order == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
    });
    emit layoutChanged();
}
