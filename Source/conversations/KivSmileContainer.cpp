/*
 * Serves one picker page from its own copy of the smileys. Only the favourites page listens to the
 * catalogue and repeats each removal, addition or reset on its copy; the other pages stay as they
 * were built.
 */
#include "KivSmileContainer.h"

#include "KivSmilePicture.h"
#include "KivSmilesSetController.h"

KivSmileContainer::KivSmileContainer(const KivSmilesSetController& smiles, int setIndex,
                                     QObject* parent)
    : QAbstractListModel(parent), smiles_(smiles), setIndex_(setIndex) {
    rows_ = smiles_.smillesSet().value(setIndex_).smiles();
    if (setIndex_ != KivSmilesSetController::kFavourites) return;
    // The row number comes from the catalogue's list, so rows_ must keep the same order and miss
    // no change.
    connect(&smiles_, &KivSmilesSetController::favouriteRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        rows_.removeAt(row);
        endRemoveRows();
    });
    // The catalogue has to hold the new favourite before it signals, because its last record is
    // the one copied.
    connect(&smiles_, &KivSmilesSetController::favouriteAppended, this, [this] {
        const int row = int(rows_.size());
        beginInsertRows({}, row, row);
        rows_.append(smiles_.favourites().last());
        endInsertRows();
    });
    connect(&smiles_, &KivSmilesSetController::favouritesReset, this, &KivSmileContainer::reload);
}

void KivSmileContainer::reload() {
    beginResetModel();
    rows_ = smiles_.favourites();
    endResetModel();
}

int KivSmileContainer::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant KivSmileContainer::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, for which smileAt() returns null.
    const KivSmile* smile = smileAt(index.row());
    if (!smile || index.parent().isValid()) return {};
    switch (role) {
        case Qt::DecorationRole:
            return KivSmilePicture::frame(*smile);
        case Qt::ToolTipRole:
            return smile->tip();
        case IdRole:
            return smile->id();
        case TagRole:
            return smile->getTag();
        default:
            return {};
    }
}

// Points into rows_, so the pointer holds only until the rows next change.
const KivSmile* KivSmileContainer::smileAt(int row) const {
    return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr;
}

// A row outside the list emits nothing.
void KivSmileContainer::select(int row) {
    if (const KivSmile* smile = smileAt(row)) emit smileWasSelected(*smile);
}
