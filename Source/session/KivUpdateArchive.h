// Unpacking a verified update archive (zip) without letting it escape. Every
// entry is checked in the archive's central directory first: an absolute
// name, a ".." component, a backslash, a link or a special file refuses the
// whole archive. Only then is the archive tool started (directly, with its
// arguments) to unpack into a fresh staging directory, and the result is
// checked again for links before it may replace the installation.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace KivUpdateArchive {

// The entry names, or none with `error` set when the archive is damaged or
// holds an entry that may not be unpacked.
std::optional<QStringList> checkedEntries(const QString& archivePath, QString* error);

// Unpacks into `staging` (which must not exist yet); false with `error` set
// on any refusal or failure, leaving `staging` removed.
bool unpack(const QString& archivePath, const QString& staging, QString* error);

// Replaces the directory `installation` with `staging` by renaming (both on
// one file system); the old contents are removed afterwards. On failure the
// installation is as it was.
bool replaceInstallation(const QString& staging, const QString& installation, QString* error);

}  // namespace KivUpdateArchive
