/*
 * Paints the tab strip and finds the tab under a click from one source, the item and x pairs of
 * arrangeItems(). Painting and hit testing build the same rectangle from each pair, so a change to
 * the geometry in one must be made in the other. The widget holds no tab list of its own: the
 * changed signal of KivTabView triggers a repaint, and a resize hands it the new width. Presses go
 * back to it as selections, or to the message window as a request to close.
 */
#include "KivTabViewWidget.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "KivMessageWindowController.h"
#include "KivTabView.h"

// The window's tab view is dereferenced at once, so it must exist before this widget is built.
KivTabViewWidget::KivTabViewWidget(KivMessageWindowController& window, QWidget* parent)
    : QWidget(parent), window_(window), tabs_(*window.tabView()), rest_(new QToolButton(this)) {
    setFixedHeight(kHeight);
    rest_->setText(QStringLiteral("»"));
    rest_->setAutoRaise(true);
    rest_->setFixedSize(KivTabView::kOverflowButtonWidth, kHeight - 2);
    rest_->hide();
    connect(rest_, &QToolButton::clicked, this, &KivTabViewWidget::buttonRestItemsPressed);
    connect(&tabs_, &KivTabView::changed, this, &KivTabViewWidget::refresh);
}

int KivTabViewWidget::titleWidth(const QString& title) const {
    // Measured as the selected tab draws it (bold), with a pixel to spare.
    QFont bold = font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + 1;
}

QSize KivTabViewWidget::sizeHint() const {
    return {400, kHeight};
}

// A square near the right edge, centred vertically, used for both drawing and clicking. With a
// size of 12, a tab from x 0 to 99 and a centre at y 12, it covers x 85 to 96 and y 6 to 17.
QRect KivTabViewWidget::closeRect(const QRect& tab) const {
    const int size = KivTabViewItem::kCloseButtonWidth;
    return {tab.right() - size - 2, tab.center().y() - size / 2, size, size};
}

void KivTabViewWidget::refresh() {
    rest_->setVisible(tabs_.overflowButtonShown());
    update();
}

void KivTabViewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rest_->move(width() - rest_->width() - 2, 1);
    // The arrangement that painting and clicks rely on depends on this width.
    tabs_.parentDidResize(width());
}

void KivTabViewWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Window).darker(108));
    for (const auto& [item, x] : tabs_.arrangeItems()) {
        const QRect tab(x, 2, item->minWidth(), height() - 2);
        const bool active = item->state() == KivTabViewItem::Active;
        painter.setPen(pal.color(QPalette::Mid));
        painter.setBrush(active ? pal.color(QPalette::Base) : pal.color(QPalette::Button));
        // The shape is stretched 4 pixels below the widget, so the rounded bottom corners are
        // clipped and the tab looks open at the bottom.
        painter.drawRoundedRect(tab.adjusted(0, 0, 0, 4), 4, 4);
        const QString image = item->shownImage();
        // The mark appears only while the shown image differs from the status image; the status
        // image itself is not drawn on the tab.
        if (!image.isEmpty() && image != item->statusImage()) {
            // A blinking tab shows its event as a coloured mark.
            painter.setBrush(image == u"wakeup_d" ? QColor(0xe0, 0x60, 0x20)
                                                  : QColor(0x30, 0x80, 0xe0));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPoint(tab.left() + 6, tab.center().y()), 3, 3);
        }
        painter.setPen(pal.color(active ? QPalette::Text : QPalette::ButtonText));
        QFont labelFont = font();
        labelFont.setBold(active);
        // Set before the title is shortened, because fontMetrics() measures with the painter's
        // current font and the active tab is bold.
        painter.setFont(labelFont);
        // Keeps the title clear of the cross: with a close button 12 wide, the label of a tab
        // ending at x 99 ends at 82, before the square that starts at 85.
        const QRect label = tab.adjusted(KivTabViewItem::kLabelMargin, 0,
                                         -KivTabViewItem::kCloseButtonWidth - 5, 0);
        painter.drawText(
            label, Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(item->title(), Qt::ElideRight, label.width()));
        painter.setPen(pal.color(QPalette::Mid));
        // The cross is drawn 4 pixels inside its square, so the area that reacts to a press is
        // larger than the visible lines.
        const QRect cross = closeRect(tab).adjusted(4, 4, -4, -4);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
    }
}

void KivTabViewWidget::mousePressEvent(QMouseEvent* event) {
    for (const auto& [item, x] : tabs_.arrangeItems()) {
        const QRect tab(x, 2, item->minWidth(), height() - 2);
        if (!tab.contains(event->position().toPoint())) continue;
        // Tested before selection, since the close square lies inside the tab and a press on it
        // would otherwise select the tab.
        if (closeRect(tab).contains(event->position().toPoint()))
            window_.buttonClosePressed(item);
        else
            tabs_.itemSelected(item);
        // Stops at the first hit; the call just made may have changed the tabs.
        return;
    }
}

void KivTabViewWidget::buttonRestItemsPressed() {
    QMenu menu;
    for (KivTabViewItem* item : tabs_.hiddenItems()) {
        // The tab may have closed while the menu was open.
        menu.addAction(item->title(), this, [this, item] {
            if (tabs_.indexOf(item) >= 0) tabs_.itemSelected(item);
        });
    }
    // Blocks in its own event loop until the menu closes, which is why the local menu lives long
    // enough and why tabs can change meanwhile. It opens at the button's lower left corner.
    menu.exec(rest_->mapToGlobal(QPoint(0, rest_->height())));
}
