#include "KivContactItemDelegate.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "KivStatusIcons.h"

namespace {

constexpr int kPadding = 4;

int pictureSide(const QFontMetrics& metrics) {
    return metrics.height() * 2 + 2;
}

QColor mixed(const QColor& a, const QColor& b, qreal share) {
    return QColor::fromRgbF(a.redF() * (1 - share) + b.redF() * share,
                            a.greenF() * (1 - share) + b.greenF() * share,
                            a.blueF() * (1 - share) + b.blueF() * share);
}

}  // namespace

KivContactItemDelegate::KivContactItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QVariant KivContactItemDelegate::value(const QModelIndex& index, const char* roleName) const {
    if (index.model() != rolesOf_) {
        rolesOf_ = index.model();
        roles_.clear();
        const QHash<int, QByteArray> names = rolesOf_->roleNames();
        for (auto it = names.begin(); it != names.end(); ++it) roles_.insert(it.value(), it.key());
    }
    const auto found = roles_.constFind(QByteArray(roleName));
    return found == roles_.constEnd() ? QVariant() : index.data(*found);
}

QSize KivContactItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const QFontMetrics metrics(option.font);
    const int width =
        option.rect.width() > 0 ? option.rect.width() : metrics.averageCharWidth() * 30;
    if (value(index, "isGroup").toBool()) return {width, metrics.height() + 2 * kPadding};
    const bool twoLines = !value(index, "statusText").toString().isEmpty() ||
                          (showPictures_ && !value(index, "picture").value<QPixmap>().isNull());
    const int lines = twoLines ? 2 : 1;
    return {width, metrics.height() * lines + 2 * kPadding + (twoLines ? 2 : 0)};
}

void KivContactItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.text.clear();
    opt.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    painter->save();
    if (value(index, "isGroup").toBool()) {
        paintGroup(painter, option, index);
    } else {
        paintContact(painter, option, index);
    }
    painter->restore();
}

void KivContactItemDelegate::paintGroup(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    if (!selected) {
        const QColor band =
            mixed(palette.color(QPalette::Base), palette.color(QPalette::Highlight), 0.12);
        painter->fillRect(option.rect, band);
    }
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect text = option.rect.adjusted(kPadding, 0, -kPadding, 0);
    const QString name = index.data(Qt::DisplayRole).toString();
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(font).elidedText(name, Qt::ElideRight, text.width()));
}

void KivContactItemDelegate::paintContact(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    const QFontMetrics metrics(option.font);
    const QRect area = option.rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const int iconSide = metrics.height();
    const qreal ratio = painter->device()->devicePixelRatioF();

    const QString statusText = value(index, "statusText").toString();
    const QPixmap picture = value(index, "picture").value<QPixmap>();
    const bool hasPicture = showPictures_ && !picture.isNull();
    const bool twoLines = !statusText.isEmpty() || hasPicture;

    QVariant statusValue = value(index, "status");
    const int status = statusValue.isValid() ? statusValue.toInt() : 9;
    const int firstLineTop = area.top() + (twoLines ? 0 : (area.height() - iconSide) / 2);
    const QRect iconRect(area.left(), firstLineTop, iconSide, iconSide);
    painter->drawPixmap(iconRect, KivStatusIcons::pixmap(status, iconSide, ratio));

    int right = area.right();
    if (hasPicture) {
        const int side = std::min(pictureSide(metrics), area.height());
        const QRect pictureRect(area.right() - side + 1, area.top() + (area.height() - side) / 2,
                                side, side);
        QPainterPath clip;
        clip.addRoundedRect(pictureRect, side * 0.18, side * 0.18);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setClipPath(clip);
        painter->drawPixmap(pictureRect, picture);
        painter->setClipping(false);
        right = pictureRect.left() - kPadding;
    }

    const int textLeft = iconRect.right() + kPadding + 2;
    const int textWidth = std::max(0, right - textLeft);
    QFont nameFont = option.font;
    if (value(index, "unseen").toBool()) nameFont.setBold(true);
    painter->setFont(nameFont);
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QString name = index.data(Qt::DisplayRole).toString();
    const QRect nameRect(textLeft, firstLineTop, textWidth, metrics.height());
    painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, textWidth));

    if (!statusText.isEmpty()) {
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.9);
        painter->setFont(small);
        QColor dim =
            palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
        painter->setPen(dim);
        const QRect line(textLeft, nameRect.bottom() + 2, textWidth, metrics.height());
        painter->drawText(line, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(small).elidedText(statusText, Qt::ElideRight, textWidth));
    }
}
