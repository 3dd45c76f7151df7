#include "KivWebSignIn.h"

#include "KivUrlOpener.h"

QUrl KivWebSignIn::url(const QString& ownEmail, const QString& ticket, const QString& page) const {
    const QString query =
        QStringLiteral("Login=%1&vesk=%2&page=%3&ver=mac0003&vesklang=ru")
            .arg(KivUrlOpener::percentEncode(ownEmail), KivUrlOpener::percentEncode(ticket),
                 sendPageUnencoded ? page : KivUrlOpener::percentEncode(page));
    // What a URL cannot hold (spaces, non-ASCII) is escaped; the escapes
    // already made stay.
    return QUrl::fromEncoded(KivUrlOpener::escapeUrlText(endpoint + '?' + query).toLatin1(),
                             QUrl::StrictMode);
}
