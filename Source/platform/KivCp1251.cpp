#include "KivCp1251.h"

#include <iconv.h>
#include <cerrno>

namespace {

// One converter for one call: iconv keeps state, and the calls come from any thread.
class Converter {
  public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts `input`; at a sequence the target cannot hold, appends
    // `replacement`, skips `skip(in)` input bytes and goes on.
    template <typename Skip>
    QByteArray convert(const QByteArray& input, const QByteArray& replacement, Skip skip,
                       bool* lossless) {
        QByteArray output;
        if (lossless != nullptr) *lossless = true;
        if (!valid()) return output;
        char* in = const_cast<char*>(input.constData());
        size_t inLeft = size_t(input.size());
        char buffer[1024];
        while (inLeft > 0) {
            char* out = buffer;
            size_t outLeft = sizeof buffer;
            const size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, qsizetype(out - buffer));
            if (result != size_t(-1) || errno == E2BIG) continue;
            // An invalid or incomplete sequence: replace it and go on.
            output.append(replacement);
            if (lossless != nullptr) *lossless = false;
            const size_t skipped = std::min(inLeft, skip(reinterpret_cast<unsigned char*>(in)));
            in += skipped;
            inLeft -= skipped;
        }
        return output;
    }

  private:
    iconv_t handle_;
};

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t utf8Length(const unsigned char* lead) {
    if (*lead >= 0xf0 && *lead < 0xf8) return 4;
    if (*lead >= 0xe0) return *lead < 0xf0 ? 3 : 1;
    if (*lead >= 0xc0) return 2;
    return 1;
}

}  // namespace

QByteArray KivCp1251::fromUnicode(const QString& text, bool* lossless) {
    Converter converter("WINDOWS-1251", "UTF-8");
    return converter.convert(text.toUtf8(), QByteArrayLiteral("?"), utf8Length, lossless);
}

QString KivCp1251::toUnicode(const QByteArray& bytes) {
    Converter converter("UTF-8", "WINDOWS-1251");
    return QString::fromUtf8(converter.convert(
        bytes, QByteArrayLiteral("\xef\xbf\xbd"), [](const unsigned char*) { return size_t(1); },
        nullptr));
}
