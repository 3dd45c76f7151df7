/*
 * Turns an e-mail address into a picture's web address and the path of its cached copy, giving an
 * empty string for input it cannot use.
 */
#include "KivAvatarDownload.h"

#include <QStringList>
#include <QUrl>

#include "KivDataRoot.h"

QString KivAvatarDownload::prepareUrl(const QString& host, const QString& email, bool big) {
    const QStringList parts = email.split('@');
    if (parts.size() != 2 || host.isEmpty()) return {};
    // A domain a.b.c contributes only "a" to the path.
    const QStringList labels = parts[1].split('.');
    if (labels.size() < 2) return {};
    auto piece = [](const QString& text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    // One arg() call fills all places in a single pass; chained calls would take the %2 of an
    // encoded plus sign, %2B, for a place marker.
    return QStringLiteral("http://%1/%2/%3/_zolmavatar%4")
        .arg(host, piece(labels[0]), piece(parts[0]),
             big ? QStringLiteral("big") : QStringLiteral("small"));
}

QString KivAvatarDownload::cachePath(const KivDataRoot& root, const QString& ownEmail,
                                     const QString& email, bool big) {
    if (ownEmail.isEmpty() || email.isEmpty()) return {};
    return root.path({KivDataRoot::escapeName(ownEmail), KivDataRoot::escapeName(email),
                      big ? QStringLiteral("avatar_big") : QStringLiteral("avatar_small")});
}
