// The data root (the XDG data directory plus "Vtq", mode 0700) and the one
// way a relative path below it becomes a full path.
#pragma once

#include <QString>
#include <QStringList>

class KivDataRoot {
  public:
    // `root` empty: the user's XDG data directory plus "Vtq".
    explicit KivDataRoot(QString root = {});

    static QString defaultRoot();
    const QString& root() const { return root_; }

    // Creates the root with mode 0700 (and tightens an existing one). False
    // when it cannot be created.
    bool ensure() const;

    // The full path of `components` below the root, or an empty string when a
    // component is empty, ".", "..", or holds "/" or NUL.
    QString path(const QStringList& components) const;
    // Same as `path`, for a relative path written with "/" between components.
    QString resolve(const QString& relative) const;
    // `path` with the directory of the result created (0700 for each level).
    QString prepare(const QStringList& components) const;

    // A server-supplied name (an e-mail address, a phone number) made safe as
    // one path component: letters, digits and "@._+-" stay as they are, so a
    // valid address keeps its name; any other byte, a leading "." and "%"
    // itself become %XX. Never empty, never "." or "..".
    static QString escapeName(const QString& name);

    static bool isSafeComponent(const QString& component);

  private:
    QString root_;
};
