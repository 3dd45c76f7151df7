/*
 * Draws status icons as vector shapes, so they can be rendered at whatever size is asked for. A
 * picture name is first reduced to a status number by statusForImage; icon then keeps one QIcon
 * per number, backed by an engine that paints on demand. Both that engine and the free pixmap
 * function end in paintStatus, which takes colour and shape from lookFor and adds the white symbol
 * with drawMark.
 */
#include "KivStatusIcons.h"

#include "KivContactStatus.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace {

enum class Mark { none, bar, clock, chat, cross, question, ring, phone, star, spinner, letter };

// Pictures of unseen events rather than of a status.
constexpr int kEventPicture = -100;

// With hollow set, only an outline in the fill colour is drawn, and mark merely selects the
// outline's style; otherwise mark is the white symbol on a filled disc.
struct Look {
    QColor fill;
    Mark mark = Mark::none;
    bool hollow = false;
};

Look lookFor(int status) {
    switch (status) {
        case 1:
            return {QColor(0x2e, 0xa0, 0x43), Mark::none};
        case 2:
            return {QColor(0xe8, 0x9a, 0x10), Mark::clock};
        case 5:
            return {QColor(0xd0, 0x33, 0x2b), Mark::bar};
        case 6:
            return {QColor(0x20, 0x9c, 0x8c), Mark::chat};
        case 7:
            return {QColor(0x8a, 0x93, 0x9c), Mark::none, true};
        case 8:
            return {QColor(0x2f, 0x7c, 0xd6), Mark::spinner, true};
        case 10:
            return {QColor(0x9a, 0x9a, 0x9a), Mark::question};
        case 11:
            return {QColor(0x9a, 0x9a, 0x9a), Mark::ring, true};
        case 12:
            return {QColor(0x3b, 0x5b, 0xa8), Mark::phone};
        case kEventPicture:
            return {QColor(0xf0, 0xb0, 0x20), Mark::letter};
        default:
            break;
    }
    // The step of 47 shares no factor with 360, so none of these fifty numbers repeats a hue: 13
    // gives 611 % 360 = 251 and 14 gives 298.
    if (status >= 13 && status <= 62) {
        // Custom statuses: one star, each number its own hue.
        return {QColor::fromHsv((status * 47) % 360, 150, 200), Mark::star};
    }
    return {QColor(0x8a, 0x8a, 0x8a), Mark::cross};  // 0, 9 and anything else: offline
}

// Lengths are fractions of the disc's width, pen included, so the symbol keeps its proportions at
// each size.
void drawMark(QPainter& p, Mark mark, const QRectF& r) {
    const QPointF c = r.center();
    const qreal s = r.width();
    QPen pen(Qt::white, s * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (mark) {
        case Mark::none:
            break;
        case Mark::bar:
            p.drawLine(QPointF(c.x() - s * 0.25, c.y()), QPointF(c.x() + s * 0.25, c.y()));
            break;
        case Mark::clock:
            p.drawLine(c, QPointF(c.x(), c.y() - s * 0.27));
            p.drawLine(c, QPointF(c.x() + s * 0.2, c.y()));
            break;
        case Mark::chat:
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            for (int i = -1; i <= 1; ++i)
                p.drawEllipse(QPointF(c.x() + i * s * 0.2, c.y()), s * 0.075, s * 0.075);
            break;
        case Mark::cross:
            p.drawLine(QPointF(c.x() - s * 0.18, c.y() - s * 0.18),
                       QPointF(c.x() + s * 0.18, c.y() + s * 0.18));
            p.drawLine(QPointF(c.x() + s * 0.18, c.y() - s * 0.18),
                       QPointF(c.x() - s * 0.18, c.y() + s * 0.18));
            break;
        case Mark::question: {
            QFont font;
            font.setBold(true);
            // Qt rejects a pixel size of zero, which a very small icon would otherwise produce
            // through the truncation to int.
            font.setPixelSize(qMax(1, int(s * 0.7)));
            p.setFont(font);
            p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        // Nothing to draw here: looks with ring or spinner are hollow, and paintStatus finishes
        // those before it would call drawMark.
        case Mark::ring:
            break;
        case Mark::phone: {
            const QRectF body(c.x() - s * 0.15, c.y() - s * 0.27, s * 0.3, s * 0.54);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(body, s * 0.06, s * 0.06);
            break;
        }
        case Mark::star: {
            QPainterPath star;
            // Ten corners, 36 degrees apart, alternate between the outer radius 0.32 and the inner
            // 0.14. The first angle is -90 degrees, which points up because y grows downwards.
            for (int i = 0; i < 10; ++i) {
                const qreal radius = (i % 2 ? 0.14 : 0.32) * s;
                const qreal angle = -M_PI / 2 + i * M_PI / 5;
                const QPointF point(c.x() + radius * std::cos(angle),
                                    c.y() + radius * std::sin(angle));
                i == 0 ? star.moveTo(point) : star.lineTo(point);
            }
            star.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawPath(star);
            break;
        }
        case Mark::spinner:
            break;
        case Mark::letter: {
            const QRectF sheet(c.x() - s * 0.27, c.y() - s * 0.19, s * 0.54, s * 0.38);
            p.drawRect(sheet);
            p.drawLine(sheet.topLeft(), QPointF(c.x(), c.y() + s * 0.02));
            p.drawLine(QPointF(c.x(), c.y() + s * 0.02), sheet.topRight());
            break;
        }
    }
}

void paintStatus(QPainter& p, int status, const QRectF& area) {
    const Look look = lookFor(status);
    const qreal side = std::min(area.width(), area.height());
    // Centres a square in the area, so a non-square rectangle still gets a round icon.
    const QRectF r(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    // The 8% margin leaves room for the rim, whose 6% pen reaches 3% beyond the disc's edge.
    const QRectF disc = r.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08);
    p.setRenderHint(QPainter::Antialiasing);
    if (look.hollow) {
        const qreal width = side * 0.16;
        QPen pen(look.fill, width);
        if (look.mark == Mark::ring) pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the ring moves in by half the pen width. With a side of
        // 100 the disc starts at 8, the ring at 16, and the 16-wide stroke again reaches 8.
        const QRectF ring = disc.adjusted(width / 2, width / 2, -width / 2, -width / 2);
        if (look.mark == Mark::spinner) {
            // Angles are in sixteenths of a degree and negative spans run clockwise: from twelve
            // o'clock through 270 degrees to nine o'clock, leaving the upper left quarter open.
            p.drawArc(ring, 90 * 16, -270 * 16);
        } else {
            p.drawEllipse(ring);
        }
        return;
    }
    p.setPen(QPen(look.fill.darker(135), side * 0.06));
    p.setBrush(look.fill);
    p.drawEllipse(disc);
    drawMark(p, look.mark, disc);
}

// Holds only the status number and repaints from it on each request. Of the icon modes only
// Disabled changes the result, by fading it; the on/off state is ignored.
class StatusIconEngine : public QIconEngine {
  public:
    explicit StatusIconEngine(int status) : status_(status) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The painter belongs to the caller, so opacity, pen and render hints are put back
        // afterwards.
        painter->save();
        if (mode == QIcon::Disabled) painter->setOpacity(0.45);
        paintStatus(*painter, status_, rect);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // The pixmap has size times scale real pixels while painting uses unscaled coordinates: 16
        // at scale 2 gives 32 pixels, drawn with a 16-wide rectangle.
        QPixmap image(size * scale);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return image;
    }
    QIconEngine* clone() const override { return new StatusIconEngine(status_); }

  private:
    int status_;
};

}  // namespace

namespace KivStatusIcons {

QIcon icon(int status) {
    // Entries stay for the life of the program, and the returned QIcon shares its data with the
    // cached one. Each QIcon owns the engine passed to it.
    static QHash<int, QIcon> cache;
    auto found = cache.find(status);
    if (found == cache.end()) found = cache.insert(status, QIcon(new StatusIconEngine(status)));
    return *found;
}

int statusForImage(const QString& name) {
    // Built once, on the first call, by asking for the picture name of each status from 1 to 62.
    static const QHash<QString, int> statuses = [] {
        QHash<QString, int> byName;
        // Where statuses share a picture, the first one names it (9 offline
        // before 0, 10 for the grey one).
        for (int status = 1; status <= 62; ++status) {
            const QString name = KivContactStatus::imageName(status);
            if (!byName.contains(name)) byName.insert(name, status);
        }
        return byName;
    }();
    // A trailing "_a" is dropped before the lookup, so both forms of a name lead to the same
    // status.
    const QString plain = name.endsWith(QLatin1String("_a")) ? name.chopped(2) : name;
    // Names missing from the table fall back to 9 when empty and to the letter picture otherwise.
    return statuses.value(plain, plain.isEmpty() ? 9 : kEventPicture);
}

QIcon iconForImage(const QString& name) {
    return icon(statusForImage(name));
}

// Paints afresh on each call, without the cache. The size is in logical units: 16 at a ratio of
// 1.5 gives 24 real pixels.
QPixmap pixmap(int status, int size, qreal devicePixelRatio) {
    QPixmap image(QSize(size, size) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintStatus(painter, status, QRectF(0, 0, size, size));
    return image;
}

}  // namespace KivStatusIcons
