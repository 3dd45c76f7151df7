/*
 * Paints a row in two layers: the style draws the background and selection, then paintGroup() or
 * paintContact() draws the content over it. The view asks sizeHint() for the height first, and
 * paintContact() lays out its lines by the same two-line rule, so the two must change together.
 * Everything shown is read from the model at each call; the delegate keeps just the picture
 * setting and a cache of role numbers.
 */
#include "KivContactItemDelegate.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "KivStatusIcons.h"

namespace {

constexpr int kPadding = 4;

// The height of two text lines and their 2 pixel gap, which is what sizeHint() leaves inside the
// padding: with a font height of 16, 34.
int pictureSide(const QFontMetrics& metrics) {
    return metrics.height() * 2 + 2;
}

// Linear blend of the colour channels: share 0 gives a, share 1 gives b, and 0.12 gives 88% of a
// with 12% of b. Alpha is not carried over; the result is opaque.
QColor mixed(const QColor& a, const QColor& b, qreal share) {
    return QColor::fromRgbF(a.redF() * (1 - share) + b.redF() * share,
                            a.greenF() * (1 - share) + b.greenF() * share,
                            a.blueF() * (1 - share) + b.blueF() * share);
}

}  // namespace

KivContactItemDelegate::KivContactItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// The name-to-number map is rebuilt when an index comes from a different model than the previous
// one. Role names must therefore stay the same while a model is in use.
QVariant KivContactItemDelegate::value(const QModelIndex& index, const char* roleName) const {
    if (index.model() != rolesOf_) {
        rolesOf_ = index.model();
        roles_.clear();
        const QHash<int, QByteArray> names = rolesOf_->roleNames();
        for (auto it = names.begin(); it != names.end(); ++it) roles_.insert(it.value(), it.key());
    }
    // A role the model does not have gives an invalid QVariant. Callers then get an empty string
    // or 0, or test isValid() where absence has its own meaning.
    const auto found = roles_.constFind(QByteArray(roleName));
    return found == roles_.constEnd() ? QVariant() : index.data(*found);
}

bool KivContactItemDelegate::isGroup(const QModelIndex& index) const {
    return value(index, "kind").toString() == QLatin1String("group");
}

// The description wins over the title. Without one, status 13 or above shows its title, while
// status 5, say, gives an empty string and so no second line.
QString KivContactItemDelegate::statusText(const QModelIndex& index) const {
    const QString description = value(index, "statusDescription").toString();
    if (!description.isEmpty()) return description;
    // A custom status says what it is only in its title.
    return value(index, "status").toInt() >= 13 ? value(index, "statusTitle").toString()
                                                : QString();
}

// When neither conversion applies the result is a null pixmap, which callers test with isNull().
QPixmap KivContactItemDelegate::picture(const QModelIndex& index) const {
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.canConvert<QPixmap>()) return decoration.value<QPixmap>();
    if (decoration.canConvert<QImage>()) return QPixmap::fromImage(decoration.value<QImage>());
    return {};
}

// With a font height of 16, a group or one-line contact is 16 + 8 = 24 high, and a two-line
// contact 32 + 8 + 2 = 42. A picture alone is enough to make the row two lines high.
QSize KivContactItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const QFontMetrics metrics(option.font);
    // Before the view has given the row a rectangle, the width is estimated as 30 average
    // characters.
    const int width =
        option.rect.width() > 0 ? option.rect.width() : metrics.averageCharWidth() * 30;
    if (isGroup(index)) return {width, metrics.height() + 2 * kPadding};
    const bool twoLines =
        !statusText(index).isEmpty() || (showPictures_ && !picture(index).isNull());
    const int lines = twoLines ? 2 : 1;
    return {width, metrics.height() * lines + 2 * kPadding + (twoLines ? 2 : 0)};
}

void KivContactItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // initStyleOption() has filled in the text and icon; they are cleared so that the style could
    // not draw them under the delegate's own.
    opt.text.clear();
    opt.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    // The helpers change pen, font, render hints and clipping; the restore below keeps this from
    // leaking into the next row.
    painter->save();
    if (isGroup(index)) {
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
    // A selected header gets no band, which would cover the selection drawn by the style.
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
    // Measured with the bold font, since the normal font's widths would let a long name run past
    // the edge.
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

    const QString statusLine = statusText(index);
    const QPixmap shownPicture = picture(index);
    const bool hasPicture = showPictures_ && !shownPicture.isNull();
    // Must match the condition in sizeHint(), or the second line would not fit the row's height.
    const bool twoLines = !statusLine.isEmpty() || hasPicture;

    // The image name, when the model supplies one, takes precedence over the numeric status; this
    // is how an event replaces the status mark.
    const QVariant image = value(index, "statusImage");
    const int status = image.isValid() ? KivStatusIcons::statusForImage(image.toString())
                                       : value(index, "status").toInt();
    // Two-line rows start at the top; a single line is centred, so an area 34 high with a 16 pixel
    // icon starts 9 pixels down.
    const int firstLineTop = area.top() + (twoLines ? 0 : (area.height() - iconSide) / 2);
    const QRect iconRect(area.left(), firstLineTop, iconSide, iconSide);
    // A model without this role always shows the icon. When it is hidden its space stays reserved,
    // so the name does not jump while the icon blinks.
    const QVariant imageVisible = value(index, "statusImageVisible");
    if (!imageVisible.isValid() || imageVisible.toBool())
        painter->drawPixmap(iconRect, KivStatusIcons::pixmap(status, iconSide, ratio));

    int right = area.right();
    if (hasPicture) {
        // Limited to the area's height in case the row is lower than sizeHint() asked for.
        const int side = std::min(pictureSide(metrics), area.height());
        // QRect::right() is the last pixel inside, hence the + 1 to make the picture end exactly
        // there.
        const QRect pictureRect(area.right() - side + 1, area.top() + (area.height() - side) / 2,
                                side, side);
        QPainterPath clip;
        clip.addRoundedRect(pictureRect, side * 0.18, side * 0.18);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setClipPath(clip);
        painter->drawPixmap(pictureRect, shownPicture);
        // Without this the name and status text would be clipped to the picture's rounded square.
        painter->setClipping(false);
        right = pictureRect.left() - kPadding;
    }

    const int textLeft = iconRect.right() + kPadding + 2;
    // In a very narrow row the picture can reach past the text's start; the width then stays at 0
    // instead of going negative.
    const int textWidth = std::max(0, right - textLeft);
    QFont nameFont = option.font;
    if (status == KivStatusIcons::statusForImage(QStringLiteral("event"))) nameFont.setBold(true);
    painter->setFont(nameFont);
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QString name = index.data(Qt::DisplayRole).toString();
    const QRect nameRect(textLeft, firstLineTop, textWidth, metrics.height());
    painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, textWidth));

    if (!statusLine.isEmpty()) {
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.9);
        painter->setFont(small);
        QColor dim =
            palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
        painter->setPen(dim);
        // bottom() is the last pixel of the name line, so + 2 leaves one empty pixel: a name on
        // rows 4 to 19 puts this line at 21.
        const QRect line(textLeft, nameRect.bottom() + 2, textWidth, metrics.height());
        painter->drawText(line, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(small).elidedText(statusLine, Qt::ElideRight, textWidth));
    }
}
