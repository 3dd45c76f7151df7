/*
 * Puts version and build into two login texts, each in a single arg() pass, so a "%2" inside
 * version stays literal.
 */
#include "KivClientIdentity.h"

QString KivClientIdentity::userAgent(bool sendInfo) const {
    if (!sendInfo) return {};
    return QStringLiteral("client=\"macvesk\" version=\"%1\" build=\"%2\"").arg(version, build);
}

QString KivClientIdentity::description(bool sendInfo) const {
    if (!sendInfo) return {};
    return QStringLiteral("Quorla MacOS Client %1 (build %2);").arg(version, build);
}
