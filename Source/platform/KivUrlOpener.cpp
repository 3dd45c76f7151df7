/*
 * Hands a URL to the desktop only after isAllowed() has accepted its scheme and its host or mail
 * path, and percent-escapes address text in two strengths without looking at any scheme.
 */
#include "KivUrlOpener.h"

#include <QDesktopServices>

#include <cctype>

bool KivUrlOpener::isAllowed(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    // A mailto URL has no host, so the recipient in its path is tested instead; one that carries
    // only a query, such as a subject, is refused.
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("ftp"))
        return !url.host().isEmpty();
    return false;
}

bool KivUrlOpener::open(const QUrl& url) {
    if (!isAllowed(url)) return false;
    return QDesktopServices::openUrl(url);
}

QString KivUrlOpener::escapeUrlText(const QString& text) {
    // The reserved characters of a URL keep their meaning; "%" stays only
    // where it starts an escape.
    static const QByteArray reserved = QByteArrayLiteral(":/?#[]@!$&'()*+,;=-._~");
    const QByteArray bytes = text.toUtf8();
    QByteArray escaped;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Two hex digits must follow, so "%41" is copied as it stands while the "%" of "50% off"
        // becomes "%25". Escaping every "%" would encode finished escapes a second time.
        const bool escapeStart = c == '%' && i + 2 < bytes.size() &&
                                 isxdigit(uchar(bytes[i + 1])) && isxdigit(uchar(bytes[i + 2]));
        if (isalnum(uchar(c)) && uchar(c) < 0x80)
            escaped += c;
        else if (escapeStart || (c != '%' && reserved.contains(c)))
            escaped += c;
        else
            escaped += '%' + QByteArray::number(uchar(c), 16).toUpper().rightJustified(2, '0');
    }
    return QString::fromLatin1(escaped);
}

QString KivUrlOpener::percentEncode(const QString& component) {
    return QString::fromLatin1(component.toUtf8().toPercentEncoding());
}
