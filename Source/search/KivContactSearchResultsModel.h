// The rows of the search results window: one found user per row, in display
// order, with the seven columns of the window.
#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "KivContactData.h"
#include "KivSearchResultsSort.h"
#include "KivTextLookup.h"

class KivContactSearchResultsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { photo = 0, nick, email, name, surname, gender, age, columnCount_ };
    // Extra roles: the status icon's resource name and the found user's e-mail.
    enum Role { StatusImageRole = Qt::UserRole + 1, EmailRole };

    explicit KivContactSearchResultsModel(KivTextLookup text, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void append(const KivContactData& user);
    void clear();
    // Sorts the rows; views keep their selection on the same users.
    void sortBy(KivSearchSortCriterion criterion, bool ascending);
    // The first row whose e-mail is exactly `email`, else -1.
    int rowWithEmail(const QString& email) const;
    const KivContactData& user(int row) const { return rows_[row]; }
    // A picture arrived for a found user; false when no row shows that user.
    bool setAvatarSmall(const QString& email, const QImage& image);

  private:
    KivTextLookup text_;
    QList<KivContactData> rows_;
};
