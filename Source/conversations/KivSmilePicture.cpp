/*
 * Paints smileys from simple shapes instead of loading picture files. lookOf() derives colour,
 * eyes, mouth and extras from key words in the smiley's tip and alt text, and frame() paints them
 * in layers, each over the one before. The coordinates are fixed numbers around a face centred at
 * (10, 10.5) and do not scale with kSize.
 */
#include "KivSmilePicture.h"

#include <QPainter>
#include <QPainterPath>

#include "KivSmile.h"

namespace {

enum class Eyes { Dots, Wink, Closed, Hearts, Glasses };
enum class Mouth { Smile, Grin, Sad, Open, Flat, Tongue, Kiss };

// The defaults make a plain smiling face, which is what remains when no key word matches.
struct Look {
    QColor face{255, 214, 64};
    Eyes eyes = Eyes::Dots;
    Mouth mouth = Mouth::Smile;
    bool tears = false;
    bool halo = false;
    bool horns = false;
    bool heartOnly = false;
};

// Finds a word anywhere in the tip or alt text, whatever its case, so a short key also matches
// inside longer words. The space between the two keeps a key without spaces from matching across
// them.
bool mentions(const KivSmile& smile, std::initializer_list<const char16_t*> words) {
    const QString name = smile.tip() + u' ' + smile.alt();
    for (const char16_t* word : words)
        if (name.contains(QString::fromUtf16(word), Qt::CaseInsensitive)) return true;
    return false;
}

// Within face, eyes and mouth a later match replaces an earlier one, so the order of the tests is
// their priority. The tip "Смеюсь" with the alt ":-P" first gets a grin and ends with the tongue.
Look lookOf(const KivSmile& smile) {
    Look look;
    // A little variety of yellow between smileys that share a mood.
    const int shade = int(qHash(smile.id()) % 5);
    // The shade runs from 0 to 4, so the hue goes from 44 to 52 and the saturation from 190 to
    // 230. It depends on the id alone, which keeps a smiley's colour the same in every frame.
    look.face = QColor::fromHsv(44 + shade * 2, 190 + shade * 10, 255);
    if (mentions(smile, {u"злю", u"Свирепств", u"Побью", u"Кулак", u"Кричу", u"):-"}))
        look.face = QColor(240, 96, 64);
    if (mentions(smile, {u"Тошнит", u"яду"})) look.face = QColor(150, 205, 90);
    if (mentions(smile, {u"Смущаюсь", u"Стыдно", u"Красотка"})) look.face = QColor(255, 170, 170);
    if (mentions(smile, {u"Мёрзну", u"Вампир"})) look.face = QColor(170, 200, 255);

    if (mentions(smile, {u"Подмигиваю", u";"})) look.eyes = Eyes::Wink;
    if (mentions(smile, {u"Засыпаю", u"Сплю", u"Мечтаю", u"Скучаю", u"Пою"}))
        look.eyes = Eyes::Closed;
    if (mentions(smile, {u"Люблю", u"Поцеловали", u"Дарю"})) look.eyes = Eyes::Hearts;
    if (mentions(smile, {u"8-", u"Умник", u"круче", u"Читаю", u"B-"})) look.eyes = Eyes::Glasses;

    if (mentions(smile, {u"Смеюсь", u"до ушей", u"Лопну", u"D", u"Уррра", u"Радуюсь", u":-))",
                         u"Отлично", u"Злорадств"}))
        look.mouth = Mouth::Grin;
    if (mentions(smile, {u"печал", u"Рыдаю", u"Расстраива", u"Плохо", u"Подавлен", u"(",
                         u"расплачусь", u"Ворчу"}))
        look.mouth = Mouth::Sad;
    if (mentions(smile, {u"Удивляюсь", u"Ой", u"Пугаюсь", u"o", u"0", u"Кричу"}))
        look.mouth = Mouth::Open;
    if (mentions(smile, {u"Скучаю", u"Не знаю", u"|", u"Надо подумать", u"Думаю", u"Не-а",
                         u"Подозрительно", u"'"}))
        look.mouth = Mouth::Flat;
    if (mentions(smile, {u"язык", u"Дразнюсь", u"P", u"p)"})) look.mouth = Mouth::Tongue;
    if (mentions(smile, {u"Целую", u"*"})) look.mouth = Mouth::Kiss;

    // The extras are independent of each other and of the mouth, so several can appear together.
    look.tears = mentions(smile, {u"Рыдаю", u"плачу", u"расплачусь", u"'(", u"''"});
    look.halo = mentions(smile, {u"Ангел"});
    look.horns = mentions(smile, {u"Черт", u"Чёрт", u"Вампир", u"}:"});
    look.heartOnly = mentions(smile, {u"Сердце"});
    return look;
}

// Two mirrored curves run from the bottom tip to the notch and back. With size 8.5 the tip lies
// about 3 units below the centre and the notch as far above it. The painter is left without a pen
// and with the heart's brush, so a caller that draws on must set its own.
void drawHeart(QPainter& p, QPointF centre, qreal size, const QColor& colour) {
    QPainterPath heart;
    heart.moveTo(centre + QPointF(0, size * 0.35));
    heart.cubicTo(centre + QPointF(-size, -size * 0.3), centre + QPointF(-size * 0.35, -size),
                  centre + QPointF(0, -size * 0.35));
    heart.cubicTo(centre + QPointF(size * 0.35, -size), centre + QPointF(size, -size * 0.3),
                  centre + QPointF(0, size * 0.35));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(heart);
}

// A blink goes before every style and draws both eyes as short lines.
void drawEyes(QPainter& p, Eyes eyes, bool blink) {
    const QColor ink(60, 40, 20);
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(ink);
    for (qreal x : {7.0, 13.0}) {
        // Only the eye at 13 lies beyond 10, so the right one of the picture winks.
        const bool winkShut = eyes == Eyes::Wink && x > 10;
        if (blink || eyes == Eyes::Closed || winkShut) {
            p.drawLine(QPointF(x - 1.5, 8), QPointF(x + 1.5, 8));
        } else if (eyes == Eyes::Hearts) {
            drawHeart(p, QPointF(x, 8), 2.6, QColor(220, 30, 60));
            // Brings back the ink that drawHeart() replaced.
            p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(ink);
        } else if (eyes == Eyes::Glasses) {
            p.setBrush(QColor(30, 30, 30));
            p.drawRoundedRect(QRectF(x - 2.6, 6.4, 5.2, 3.4), 1, 1);
        } else {
            p.drawEllipse(QPointF(x, 8), 1.1, 1.5);
        }
    }
    // The lenses end at 9.6 and begin again at 10.4, so the bridge reaches 0.2 into each.
    if (eyes == Eyes::Glasses) p.drawLine(QPointF(9.4, 7.5), QPointF(10.6, 7.5));
}

void drawMouth(QPainter& p, Mouth mouth) {
    const QColor ink(90, 40, 20);
    p.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    switch (mouth) {
        case Mouth::Smile:
            // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: 200 to
            // 340 degrees is the lower part of the ellipse.
            p.drawArc(QRectF(5.5, 8, 9, 6.5), 200 * 16, 140 * 16);
            break;
        case Mouth::Grin: {
            QPainterPath grin;
            grin.moveTo(5.5, 11.5);
            grin.quadTo(10, 18.5, 14.5, 11.5);
            grin.closeSubpath();
            p.setBrush(QColor(120, 20, 20));
            p.drawPath(grin);
            break;
        }
        case Mouth::Sad:
            // From 20 to 160 degrees is the upper part, which bends the mouth down.
            p.drawArc(QRectF(6, 12.5, 8, 5), 20 * 16, 140 * 16);
            break;
        case Mouth::Open:
            p.setBrush(QColor(120, 20, 20));
            p.drawEllipse(QPointF(10, 13.5), 2, 2.4);
            break;
        case Mouth::Flat:
            p.drawLine(QPointF(7, 13.5), QPointF(13, 13.5));
            break;
        case Mouth::Tongue:
            // The smile comes first, so that the tongue lies over its line.
            p.drawArc(QRectF(5.5, 8, 9, 6.5), 200 * 16, 140 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(230, 80, 100));
            p.drawEllipse(QPointF(11.5, 15), 2, 2.2);
            break;
        case Mouth::Kiss:
            drawHeart(p, QPointF(10, 13.5), 2.4, QColor(220, 30, 60));
            break;
    }
}

}  // namespace

// The extension alone decides, in any case of letters: "gif" has four frames, everything else one.
int KivSmilePicture::frameCount(const KivSmile& smile) {
    return smile.imageExt().compare(u"gif", Qt::CaseInsensitive) == 0 ? 4 : 1;
}

QImage KivSmilePicture::frame(const KivSmile& smile, int index) {
    const int frames = frameCount(smile);
    // Wraps any index into the valid frames, negative ones too: with four frames 5 becomes 1 and
    // -1 becomes 3.
    const int step = ((index % frames) + frames) % frames;
    const Look look = lookOf(smile);

    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Animated smileys bob by a pixel and blink on their last frame.
    static constexpr qreal kBob[] = {0, -0.8, 0, 0.8};
    // Moves everything drawn afterwards. kBob has an entry for each of the four frames and must
    // grow if frameCount() ever returns more.
    p.translate(0, frames > 1 ? kBob[step] : 0);

    if (look.heartOnly) {
        drawHeart(p, QPointF(10, 10.5), 8.5, QColor(220, 30, 60));
        return image;
    }
    // Painted before the face, which then covers part of each horn's base.
    if (look.horns) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(170, 20, 20));
        p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(4, 0.5), QPointF(7, 3.5)}));
        p.drawPolygon(QPolygonF({QPointF(17, 6), QPointF(16, 0.5), QPointF(13, 3.5)}));
    }
    p.setPen(QPen(look.face.darker(160), 1));
    p.setBrush(look.face);
    p.drawEllipse(QRectF(2, 2.5, 16, 16));
    if (look.halo) {
        p.setPen(QPen(QColor(250, 200, 0), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 0.3, 10, 2.6));
    }
    // Without the test for several frames a still picture would always blink, as its only frame is
    // also its last.
    drawEyes(p, look.eyes, frames > 1 && step == frames - 1);
    drawMouth(p, look.mouth);
    if (look.tears) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 150, 255));
        // In an animation the tears sink by 0, 1.2, 2.4 and 3.6 units and then start again; a
        // still picture keeps them at 1.
        const qreal fall = frames > 1 ? step * 1.2 : 1;
        p.drawEllipse(QPointF(5.5, 10.5 + fall), 1.1, 1.6);
        p.drawEllipse(QPointF(14.5, 10.5 + fall), 1.1, 1.6);
    }
    return image;
}
