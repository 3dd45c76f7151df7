// The message input's font, text colour and background, kept in the
// account's data file under "messages/..." so that every conversation of the
// account looks the same.
#pragma once

#include <QColor>
#include <QFont>
#include <QTextCharFormat>

class KivSettings;

class KivInputFormatting {
  public:
    static constexpr int kTraitItalic = 0x1;
    static constexpr int kTraitBold = 0x2;

    // Helvetica 12 in black on white.
    KivInputFormatting();

    // Reads the keys; missing ones keep their defaults, and the font's traits,
    // weight and size are read only with its family. A family that does not
    // exist leaves the font as it was.
    void load(const KivSettings& settings);
    // Writes all six keys; the caller flushes the file.
    void save(KivSettings& settings) const;

    const QFont& font() const { return font_; }
    void setFont(const QFont& font) { font_ = font; }
    const QColor& textColor() const { return textColor_; }
    void setTextColor(const QColor& color) { textColor_ = color; }
    const QColor& background() const { return background_; }
    void setBackground(const QColor& color) { background_ = color; }

    // The typing attributes of the input: the font and the text colour.
    QTextCharFormat typingAttributes() const;

    // Font weights as the data file keeps them (0 to 15, 5 regular, 9 bold).
    static QFont::Weight weightFromStored(int stored);
    static int weightToStored(int weight);

  private:
    QFont font_;
    QColor textColor_ = Qt::black;
    QColor background_ = Qt::white;
};
