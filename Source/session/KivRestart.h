// Starting the client again: the small launcher program, started directly
// with its arguments (never through a shell), waits for this process to end
// and then starts the client, passing "updated" on after an update.
#pragma once

#include <QString>
#include <QStringList>

namespace KivRestart {

// The launcher's arguments: the client's path, this process id and, when
// `updated`, the word "updated".
QStringList launcherArguments(const QString& applicationPath, qint64 pid, bool updated);

// The launcher next to the client's executable.
QString launcherPath(const QString& applicationPath);

// Starts the launcher detached; false when it could not be started.
bool startLauncher(const QString& launcher, const QString& applicationPath, qint64 pid,
                   bool updated);

}  // namespace KivRestart
