/*
 * Draws the tool pictures as strokes, so that they stay sharp at whatever size is asked for.
 * icon() wraps a ToolIconEngine in a QIcon; requests for pixmaps and direct painting both end in
 * its paint(), which sets pen, brush and opacity, fits a square and calls the drawing function of
 * the kind. Those functions rely on that painter state and give every position as a fraction of
 * the square's width. The colour is taken when the icon is made, so a palette change needs a new
 * icon.
 */
#include "KivToolIcons.h"
#include <QIconEngine>

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A circle for the head over an open curve for the shoulders. In a square of 20 the head has
// radius 3.4 and its centre 6 from the top; the curve runs from x 3.6 to 16.4 at 18.4 from the
// top, and its lower side stays open.
void drawPerson(QPainter& p, const QRectF& r) {
    const qreal s = r.width();
    p.drawEllipse(QPointF(r.center().x(), r.top() + s * 0.3), s * 0.17, s * 0.17);
    QPainterPath body;
    body.moveTo(r.left() + s * 0.18, r.bottom() - s * 0.08);
    body.cubicTo(r.left() + s * 0.18, r.top() + s * 0.5, r.right() - s * 0.18, r.top() + s * 0.5,
                 r.right() - s * 0.18, r.bottom() - s * 0.08);
    p.drawPath(body);
}

// Three lines that grow downwards beside an arrow pointing down. They start at 0.12 of the width
// and end at 0.3, 0.44 and 0.58, so the longest stops short of the arrow head, which begins at
// 0.65.
void drawSort(QPainter& p, const QRectF& r) {
    const qreal s = r.width();
    for (int i = 0; i < 3; ++i) {
        const qreal y = r.top() + s * (0.25 + i * 0.25);
        p.drawLine(QPointF(r.left() + s * 0.12, y), QPointF(r.left() + s * (0.3 + i * 0.14), y));
    }
    const qreal x = r.right() - s * 0.22;
    p.drawLine(QPointF(x, r.top() + s * 0.15), QPointF(x, r.bottom() - s * 0.15));
    p.drawLine(QPointF(x - s * 0.13, r.bottom() - s * 0.3), QPointF(x, r.bottom() - s * 0.15));
    p.drawLine(QPointF(x + s * 0.13, r.bottom() - s * 0.3), QPointF(x, r.bottom() - s * 0.15));
}

void drawShield(QPainter& p, const QRectF& r) {
    const qreal s = r.width();
    QPainterPath shield;
    shield.moveTo(r.center().x(), r.top() + s * 0.1);
    shield.lineTo(r.right() - s * 0.17, r.top() + s * 0.24);
    shield.cubicTo(r.right() - s * 0.17, r.top() + s * 0.62, r.center().x() + s * 0.1,
                   r.bottom() - s * 0.15, r.center().x(), r.bottom() - s * 0.08);
    // Mirrors the right side drawn above; closing the path then adds the edge from the left
    // shoulder to the top.
    shield.cubicTo(r.center().x() - s * 0.1, r.bottom() - s * 0.15, r.left() + s * 0.17,
                   r.top() + s * 0.62, r.left() + s * 0.17, r.top() + s * 0.24);
    shield.closeSubpath();
    p.drawPath(shield);
    // The tick: two strokes that share a point, where the round caps hide the joint.
    p.drawLine(QPointF(r.left() + s * 0.36, r.center().y()),
               QPointF(r.center().x() - s * 0.03, r.center().y() + s * 0.12));
    p.drawLine(QPointF(r.center().x() - s * 0.03, r.center().y() + s * 0.12),
               QPointF(r.right() - s * 0.33, r.center().y() - s * 0.12));
}

void drawGear(QPainter& p, const QRectF& r) {
    const qreal s = r.width();
    const QPointF c = r.center();
    QPainterPath gear;
    const int teeth = 8;
    // Sixteen arcs of 22.5 degrees, alternating between tooth (0.4) and gap (0.3). Arc 0 runs from
    // -11.25 to 11.25 degrees at 0.4, arc 1 from 11.25 to 33.75 at 0.3; the shared angle with a
    // changed radius gives each tooth its straight side.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal radius = (i % 2 ? 0.3 : 0.4) * s;
        const qreal a0 = i * M_PI / teeth - M_PI / (teeth * 2);
        const qreal a1 = a0 + M_PI / teeth;
        const QPointF p0(c.x() + radius * std::cos(a0), c.y() + radius * std::sin(a0));
        const QPointF p1(c.x() + radius * std::cos(a1), c.y() + radius * std::sin(a1));
        i == 0 ? gear.moveTo(p0) : gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    p.drawPath(gear);
    p.drawEllipse(c, s * 0.12, s * 0.12);
}

class ToolIconEngine : public QIconEngine {
  public:
    ToolIconEngine(KivToolIcons::Kind kind, QColor color) : kind_(kind), color_(color) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The painter may belong to the caller, so the changes to its state are undone at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (mode == QIcon::Disabled) painter->setOpacity(0.4);
        const qreal side = std::min(rect.width(), rect.height());
        // QRect's centre is a whole pixel, so the half moves to the middle of that pixel: for a 15
        // by 15 rectangle at 0, 7 - 7.5 + 0.5 gives 0 and the square fills it exactly.
        const QRectF r(rect.center().x() - side / 2 + 0.5, rect.center().y() - side / 2 + 0.5, side,
                       side);
        // The stroke grows with the picture but stays visible when small: 1.44 at 16 pixels, while
        // 12 would give 1.08 and is raised to 1.2.
        painter->setPen(QPen(color_, std::max<qreal>(1.2, side * 0.09), Qt::SolidLine, Qt::RoundCap,
                             Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        switch (kind_) {
            case KivToolIcons::Kind::onlineOnly:
                drawPerson(*painter, r);
                break;
            case KivToolIcons::Kind::sortGroups:
                drawSort(*painter, r);
                break;
            case KivToolIcons::Kind::antispam:
                drawShield(*painter, r);
                break;
            case KivToolIcons::Kind::settings:
                drawGear(*painter, r);
                break;
        }
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // Here size counts logical pixels: 16 by 16 at scale 2 makes an image of 32 by 32, and
        // with the ratio set before the painter opens, paint() still works in coordinates up to
        // 16.
        QPixmap image(size * scale);
        image.setDevicePixelRatio(scale);
        // A new pixmap has undefined contents, so it is cleared before drawing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return image;
    }
    // Kind and colour are the engine's whole state; a field added later must be copied here too.
    QIconEngine* clone() const override { return new ToolIconEngine(kind_, color_); }

  private:
    KivToolIcons::Kind kind_;
    QColor color_;
};

}  // namespace

namespace KivToolIcons {

QIcon icon(Kind kind, const QPalette& palette) {
    // The QIcon takes ownership of the engine.
    return QIcon(new ToolIconEngine(kind, palette.color(QPalette::ButtonText)));
}

}  // namespace KivToolIcons
