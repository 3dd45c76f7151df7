/*
 * Turns the core's byte strings and numbers into Qt text, and the start of a text back into an
 * int. The functions keep no state between calls, and the two decoders give the whole text or
 * nothing, not a part of it.
 */
#include "KivCoreText.h"

#include <QStringDecoder>

#include <climits>
#include <cstring>

#include "KivCodePage.h"

namespace KivCoreText {

std::optional<QString> utf8(const char* bytes) {
    if (bytes == nullptr) return std::nullopt;
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes, qsizetype(std::strlen(bytes))));
    if (decoder.hasError()) return std::nullopt;
    return text;
}

std::optional<QString> cp1251(const char* bytes) {
    if (bytes == nullptr) return std::nullopt;
    QString text;
    for (const char* p = bytes; *p != '\0'; ++p) {
        const char16_t ch = kivDecodeByte(1251, static_cast<unsigned char>(*p));
        if (ch == 0) return std::nullopt;
        text.append(QChar(ch));
    }
    return text;
}

QString nonEmpty(const std::optional<QString>& text) {
    return text ? *text : QString();
}

QString decimal(uint32_t value) {
    return QString::number(static_cast<int32_t>(value));
}

int leadingInt(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Stopping only past 2147483648 lets "-2147483648" come out exactly, while value stays far
        // below overflow: at most 21474836489 before the break.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace KivCoreText
