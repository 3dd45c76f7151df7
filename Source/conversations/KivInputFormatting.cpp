/*
 * Holds the font and colours for typed messages, loads and saves them under the "messages/" keys,
 * and gives font and text colour out as a character format. Until load() finds a usable family,
 * the font is Helvetica at 12 points. Weights are stored on a scale of their own, which two
 * functions translate to and from Qt's.
 */
#include "KivInputFormatting.h"

#include <QFontDatabase>

#include "KivSettings.h"

namespace {

const QString kBackground = QStringLiteral("messages/background");
const QString kFontColor = QStringLiteral("messages/fontColor");
const QString kFontName = QStringLiteral("messages/fontName");
const QString kFontTraits = QStringLiteral("messages/fontTraits");
const QString kFontWeight = QStringLiteral("messages/fontWeight");
const QString kFontSize = QStringLiteral("messages/fontSize");

// Stored weight to Qt weight, by index 0 to 15.
constexpr QFont::Weight kWeights[] = {
    QFont::Thin,     QFont::Thin,   QFont::ExtraLight, QFont::Light,
    QFont::Normal,   QFont::Normal, QFont::Medium,     QFont::DemiBold,
    QFont::DemiBold, QFont::Bold,   QFont::Bold,       QFont::ExtraBold,
    QFont::Black,    QFont::Black,  QFont::Black,      QFont::Black};

}  // namespace

KivInputFormatting::KivInputFormatting() : font_(QStringLiteral("Helvetica")) {
    font_.setPointSizeF(12);
}

// A value out of range takes the nearest end: -3 gives Thin, 20 gives Black.
QFont::Weight KivInputFormatting::weightFromStored(int stored) {
    return kWeights[std::clamp(stored, 0, 15)];
}

// Picks for each named weight a number that loads as that weight again: 7 loads as DemiBold, is
// saved as 8, and 8 is DemiBold too. A weight between two named ones counts as the heavier.
int KivInputFormatting::weightToStored(int weight) {
    if (weight <= QFont::Thin) return 1;
    if (weight <= QFont::ExtraLight) return 2;
    if (weight <= QFont::Light) return 3;
    if (weight <= QFont::Normal) return 5;
    if (weight <= QFont::Medium) return 6;
    if (weight <= QFont::DemiBold) return 8;
    if (weight <= QFont::Bold) return 9;
    if (weight <= QFont::ExtraBold) return 11;
    return 12;
}

void KivInputFormatting::load(const KivSettings& settings) {
    background_ = settings.getColor(kBackground, QColor(Qt::white));
    textColor_ = settings.getColor(kFontColor, QColor(Qt::black));
    const QString family = settings.get(kFontName);
    // With no stored family, or one not installed here, the font stays as it was, though the
    // colours are already taken over.
    if (family.isNull() || !QFontDatabase::families().contains(family)) return;
    const int traits = settings.getInt(kFontTraits, 0);
    QFont font(family);
    font.setWeight(weightFromStored(settings.getInt(kFontWeight, 5)));
    // Must follow setWeight(), since setBold(true) replaces the weight with Bold.
    if (traits & kTraitBold) font.setBold(true);
    font.setItalic(traits & kTraitItalic);
    const double size = settings.getDouble(kFontSize, 12.0);
    // Sizes outside 1 to 200, such as 0, become 12; Qt accepts only sizes above zero.
    font.setPointSizeF(size >= 1 && size <= 200 ? size : 12.0);
    font_ = font;
}

void KivInputFormatting::save(KivSettings& settings) const {
    settings.setColor(kBackground, background_);
    settings.setColor(kFontColor, textColor_);
    settings.set(kFontName, font_.family());
    settings.setInt(kFontTraits,
                    (font_.bold() ? kTraitBold : 0) | (font_.italic() ? kTraitItalic : 0));
    settings.setInt(kFontWeight, weightToStored(font_.weight()));
    settings.setInt(kFontSize, int(font_.pointSizeF()));
}

QTextCharFormat KivInputFormatting::typingAttributes() const {
    QTextCharFormat format;
    format.setFont(font_);
    format.setForeground(textColor_);
    return format;
}
