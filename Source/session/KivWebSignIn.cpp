#include "KivWebSignIn.h"

namespace {

QString encoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

QUrl KivWebSignIn::url(const QString& ownEmail, const QString& ticket, const QString& page) const {
    const QString query =
        QStringLiteral("Login=%1&vesk=%2&page=%3&ver=mac0003&vesklang=ru")
            .arg(encoded(ownEmail), encoded(ticket), sendPageUnencoded ? page : encoded(page));
    // Tolerant parsing escapes what a URL cannot hold (spaces, non-ASCII)
    // and keeps the escapes already made.
    return QUrl(endpoint + '?' + query, QUrl::TolerantMode);
}
