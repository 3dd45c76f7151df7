/*
 * Paints item cells as rich text by laying out the model's HTML in a temporary text document for
 * each call. Painting and measuring share prepare(), so both use the same font, margin and
 * wrapping width. Cells in columns it does not handle go to the base class.
 */
#include "KivHtmlItemDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace {

constexpr int kMargin = 3;

void prepare(QTextDocument& document, const QStyleOptionViewItem& option, const QString& html,
             int width) {
    document.setDefaultFont(option.font);
    document.setDocumentMargin(kMargin);
    document.setHtml(html);
    // A width of zero or less leaves the text unwrapped.
    if (width > 0) document.setTextWidth(width);
}

}  // namespace

KivHtmlItemDelegate::KivHtmlItemDelegate(int role, int column, const QString& sampleHtml,
                                         QObject* parent)
    : QStyledItemDelegate(parent), role_(role), column_(column), sampleHtml_(sampleHtml) {}

bool KivHtmlItemDelegate::handles(const QModelIndex& index) const {
    return column_ < 0 || index.column() == column_;
}

void KivHtmlItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    if (!handles(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // With the text removed, the style draws just the background, the selection and any icon; the
    // document is painted on top.
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    QTextDocument document;
    prepare(document, option, index.data(role_).toString(), option.rect.width());
    QAbstractTextDocumentLayout::PaintContext context;
    const bool selected = option.state & QStyle::State_Selected;
    context.palette = option.palette;
    // The document draws with the Text role, so a selected cell needs the highlighted colour put
    // there. Colours set in the HTML itself stay as they are.
    context.palette.setColor(
        QPalette::Text,
        option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->save();
    painter->translate(option.rect.topLeft());
    // The document draws from the origin, so the clip moves with it: a 300 by 20 cell at (0, 40)
    // is clipped to 300 by 20 at (0, 0).
    painter->setClipRect(option.rect.translated(-option.rect.topLeft()));
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize KivHtmlItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    if (!handles(index)) return QStyledItemDelegate::sizeHint(option, index);
    QTextDocument document;
    // A view may ask for a size before the cell has a width, and 300 then serves as the wrapping
    // width.
    const int width = option.rect.width() > 0 ? option.rect.width() : 300;
    prepare(document, option, sampleHtml_.isEmpty() ? index.data(role_).toString() : sampleHtml_,
            width);
    return QSize(width, int(document.size().height()));
}
