// Draws a list or table cell from an HTML text that its model gives under
// one role (the history rows, the search results' marked texts).
#pragma once

#include <QStyledItemDelegate>

class KivHtmlItemDelegate : public QStyledItemDelegate {
  public:
    // `role`: the model role holding the HTML; `column` -1 for every column,
    // else only that one (the others are drawn as usual). With `sampleHtml`
    // every cell is as high as that sample, and longer texts are cut.
    KivHtmlItemDelegate(int role, int column, const QString& sampleHtml = {},
                        QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    bool handles(const QModelIndex& index) const;

    int role_;
    int column_;
    QString sampleHtml_;
};
