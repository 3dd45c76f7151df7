#include "KivCp1251.h"

#include <dov_text.h>

namespace {

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t utf8Length(unsigned char lead) {
    if (lead >= 0xf0 && lead < 0xf8) return 4;
    if (lead >= 0xe0) return lead < 0xf0 ? 3 : 1;
    if (lead >= 0xc0) return 2;
    return 1;
}

// Runs the core's converter over `input`; where it stops, appends
// `replacement`, skips the sequence it could not convert and goes on.
template <typename Convert, typename Skip>
QByteArray convertAll(const QByteArray& input, size_t capacityPerByte, Convert convert, Skip skip,
                      const QByteArray& replacement, bool* lossless) {
    QByteArray output(input.size() * qsizetype(capacityPerByte), Qt::Uninitialized);
    qsizetype written = 0;
    size_t at = 0;
    const size_t size = size_t(input.size());
    if (lossless != nullptr) *lossless = true;
    while (at < size) {
        size_t consumed = 0;
        written += qsizetype(
            convert(input.constData() + at, size - at, output.data() + written, &consumed));
        at += consumed;
        if (at == size) break;
        if (lossless != nullptr) *lossless = false;
        // A replacement is never longer than the capacity of the bytes it stands for.
        output.replace(written, replacement.size(), replacement);
        written += replacement.size();
        at += std::min(size - at, skip(uchar(input[qsizetype(at)])));
    }
    output.truncate(written);
    return output;
}

}  // namespace

QByteArray KivCp1251::fromUnicode(const QString& text, bool* lossless) {
    return convertAll(
        text.toUtf8(), 1,
        [](const char* in, size_t len, char* out, size_t* consumed) {
            return dovUtf8ToCp1251(in, len, out, consumed);
        },
        utf8Length, QByteArrayLiteral("?"), lossless);
}

QString KivCp1251::toUnicode(const QByteArray& bytes) {
    return QString::fromUtf8(convertAll(
        bytes, 3,
        [](const char* in, size_t len, char* out, size_t* consumed) {
            return dovCp1251ToUtf8(in, len, out, consumed);
        },
        [](unsigned char) { return size_t(1); }, QByteArrayLiteral("\xef\xbf\xbd"), nullptr));
}
