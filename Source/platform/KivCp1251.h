// Windows-1251 text, which Qt 6 cannot convert by itself: the sign-in name on
// the wire and the texts of new-mail notices. The core's converter does the
// work; this adds the replacement of what cannot be converted.
#pragma once

#include <QByteArray>
#include <QString>

class KivCp1251 {
  public:
    // Each character that Windows-1251 lacks becomes "?"; `lossless` tells
    // whether any did.
    static QByteArray fromUnicode(const QString& text, bool* lossless = nullptr);
    // Each byte that Windows-1251 leaves undefined becomes U+FFFD.
    static QString toUnicode(const QByteArray& bytes);
};
