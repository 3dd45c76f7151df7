// One page of the smiley picker as a list model: each row is a smiley with
// its picture (decoration), its name (tool tip) and its id. The favourites
// page follows the catalogue's edits row by row.
#pragma once

#include <QAbstractListModel>

#include "KivSmile.h"

class KivSmilesSetController;

class KivSmileContainer : public QAbstractListModel {
    Q_OBJECT

  public:
    enum Role { IdRole = Qt::UserRole + 1, TagRole };

    KivSmileContainer(const KivSmilesSetController& smiles, int setIndex,
                      QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The record of a row, or nullptr outside the rows.
    const KivSmile* smileAt(int row) const;
    // A cell was clicked: tells the listener which smiley.
    void select(int row);

  signals:
    void smileWasSelected(const KivSmile& smile);

  private:
    void reload();

    const KivSmilesSetController& smiles_;
    int setIndex_;
    QList<KivSmile> rows_;
};
