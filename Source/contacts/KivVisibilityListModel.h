// The people carrying one visibility mark (ignored, on the invisible list,
// on the visible list), as a table of nick and address with a check box per
// row; removing the mark from the checked rows sends one change per person.
// The rows keep the contact list's order until a column is sorted.
#pragma once

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>

#include <vector>

class KivContactListController;
class KivContactOperations;
class KivContactViewController;

class KivVisibilityListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { NickColumn = 0, EmailColumn = 1 };
    // Pages in the window's order, and the mark each shows.
    static constexpr int kPageBits[3] = {1, 2, 4};

    KivVisibilityListModel(KivContactListController& list, KivContactOperations& operations,
                           QObject* parent = nullptr);

    int page() const { return page_; }
    // Shows page 0 (ignored), 1 (invisible) or 2 (visible), filled anew.
    void setPage(int page);
    // Fills the page from the contact list; check boxes start off.
    void updateLists();
    // Asks the server to drop the page's mark from every checked row; the
    // rows stay until the answers arrive. Returns how many were sent.
    int deleteChecked();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // The address column: "+" and the first number for a phone contact.
    static QString addressOf(const KivContactViewController& contact);
    // The column headings (language texts).
    void setHeadings(const QString& nick, const QString& email) { headings_ = {nick, email}; }

  private:
    KivContactListController& list_;
    KivContactOperations& operations_;
    int page_ = 0;
    std::vector<KivContactViewController*> rows_;
    QSet<const KivContactViewController*> checked_;
    QStringList headings_;
};
