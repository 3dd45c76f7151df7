// Starting the client at login: an entry in the user's XDG autostart folder.
#pragma once

#include <QString>
#include <QStringList>

class KivAutostart {
  public:
    // `configHome` empty: the user's XDG configuration folder. `entryName` is
    // the file name of the entry without ".desktop".
    explicit KivAutostart(QString configHome = {}, QString entryName = QStringLiteral("kiv"));

    QString entryPath() const;
    bool isEnabled() const;
    // Writes the entry (replacing it whole); false when it cannot be written
    // or an argument holds a line break or another control character, which
    // an entry cannot carry.
    bool enable(const QString& displayName, const QString& program,
                const QStringList& arguments = {});
    // True when no entry is left.
    bool disable();

    // The Exec value for `program` and `arguments`, each quoted so that the
    // desktop starts exactly this program with exactly these arguments.
    static QString execLine(const QString& program, const QStringList& arguments);

  private:
    QString directory_;
    QString entryName_;
};
