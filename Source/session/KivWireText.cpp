/*
 * Converts Qt strings to byte strings in three encodings; the ASCII and CP1251 forms can refuse a
 * text.
 */
#include "KivWireText.h"

#include "KivCp1251.h"

namespace KivWireText {

std::string utf8(const QString& text) {
    return text.toStdString();
}

std::optional<std::string> ascii(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        // A zero character would end a C string early, so it is refused along with anything above
        // 0x7F, such as U+00E9.
        if (ch.unicode() == 0 || ch.unicode() > 0x7F) return std::nullopt;
        out.push_back(static_cast<char>(ch.unicode()));
    }
    return out;
}

std::optional<std::string> cp1251(const QString& text) {
    if (text.contains(QChar(0))) return std::nullopt;
    bool lossless = true;
    const QByteArray bytes = KivCp1251::fromUnicode(text, &lossless);
    if (!lossless) return std::nullopt;
    return bytes.toStdString();
}

}  // namespace KivWireText
