// Draws the contact list's rows: group headers (bold name on a tinted band)
// and contacts (status or event picture, blinking with the list, name, the
// status text under it, the contact's picture at the right, the name bold
// while an event is unseen). The model's values are found by role name
// ("kind", "status", "statusImage", "statusImageVisible", "statusTitle",
// "statusDescription"), the picture is the decoration.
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
    bool isGroup(const QModelIndex& index) const;
    QString statusText(const QModelIndex& index) const;
    QPixmap picture(const QModelIndex& index) const;
    void paintGroup(QPainter* painter, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const;
    void paintContact(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const;

    bool showPictures_ = true;
    // Role numbers by name, for the model last shown.
    mutable const QAbstractItemModel* rolesOf_ = nullptr;
    mutable QHash<QByteArray, int> roles_;
};
