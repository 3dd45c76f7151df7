#include "KivPrivateTempDir.h"

#include "KivDataRoot.h"

#include <QDir>
#include <QFile>

KivPrivateTempDir::KivPrivateTempDir()
    : directory_(QDir::tempPath() + QLatin1String("/kiv-XXXXXX")) {
    // mkdtemp already creates it 0700; stated here so that it stays so.
    if (directory_.isValid())
        QFile::setPermissions(directory_.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString KivPrivateTempDir::filePath(const QString& name) const {
    if (!isValid() || !KivDataRoot::isSafeComponent(name)) return {};
    return directory_.filePath(name);
}
