// Draws the contact list's rows: group headers (bold name and count on a
// tinted band) and contacts (status picture, name, status text under it, the
// contact's picture at the right, bold while an event is unseen). The model's
// values are found by role name, so any list model that names its roles
// "isGroup", "status", "statusText", "picture" and "unseen" can be shown.
#pragma once

#include <QStyledItemDelegate>

class KivContactItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit KivContactItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Whether pictures are drawn (a setting of the list).
    void setShowPictures(bool show) { showPictures_ = show; }

  private:
    QVariant value(const QModelIndex& index, const char* roleName) const;
    void paintGroup(QPainter* painter, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const;
    void paintContact(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const;

    bool showPictures_ = true;
    // Role numbers by name, for the model last shown.
    mutable const QAbstractItemModel* rolesOf_ = nullptr;
    mutable QHash<QByteArray, int> roles_;
};
