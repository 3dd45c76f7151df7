// Where a person's two pictures live: their address on the picture host and
// their files in the cache below the data root. Pure functions.
#pragma once

#include <QString>

class KivDataRoot;

namespace KivAvatarDownload {
// "http://host/<first label of the domain>/<user part>/_zolmavatar<small|big>",
// each piece percent-encoded so that an address can never change the path;
// empty when the address has not exactly one "@" or its domain no ".".
QString prepareUrl(const QString& host, const QString& email, bool big);
// The cached file of one size: <root>/<own e-mail>/<e-mail>/avatar_<size>,
// each name escaped; empty when either address is empty.
QString cachePath(const KivDataRoot& root, const QString& ownEmail, const QString& email, bool big);
}  // namespace KivAvatarDownload
