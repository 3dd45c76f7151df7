/*
 * Builds the launcher's path and arguments and starts it as a process of its own, which can
 * outlive this client.
 */
#include "KivRestart.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace KivRestart {

QStringList launcherArguments(const QString& applicationPath, qint64 pid, bool updated) {
    QStringList arguments{applicationPath, QString::number(pid)};
    if (updated) arguments << QStringLiteral("updated");
    return arguments;
}

QString launcherPath(const QString& applicationPath) {
    // A relative path is resolved against the current directory, so call this before that
    // directory changes.
    return QFileInfo(applicationPath).absoluteDir().filePath(QStringLiteral("kiv-launcher"));
}

bool startLauncher(const QString& launcher, const QString& applicationPath, qint64 pid,
                   bool updated) {
    return QProcess::startDetached(launcher, launcherArguments(applicationPath, pid, updated));
}

}  // namespace KivRestart
