// A temporary directory only this user can enter (mode 0700, a random name
// in the system's temporary folder), removed with the object. Files that
// would otherwise sit under predictable names in the shared temporary folder
// go here.
#pragma once

#include <QString>
#include <QTemporaryDir>

class KivPrivateTempDir {
  public:
    KivPrivateTempDir();

    bool isValid() const { return directory_.isValid(); }
    QString path() const { return directory_.path(); }
    // The path of `name` inside; empty when `name` is not one safe path
    // component (see KivDataRoot::isSafeComponent) or the directory is missing.
    QString filePath(const QString& name) const;

  private:
    QTemporaryDir directory_;
};
