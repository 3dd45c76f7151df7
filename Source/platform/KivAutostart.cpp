#include "KivAutostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

bool hasControlCharacter(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

// One argument in double quotes, with the characters the desktop entry
// format gives a meaning there escaped by a backslash, and "%" doubled so
// that it is no field code.
QString quoteArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%')) quoted += QLatin1Char('%');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

// A value of a desktop entry key: backslashes doubled (the quoting above
// adds its own, which must survive the reading of the value).
QString entryValue(const QString& text) {
    QString value = text;
    return value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

}  // namespace

KivAutostart::KivAutostart(QString configHome, QString entryName)
    : directory_((configHome.isEmpty()
                      ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                      : configHome) +
                 QLatin1String("/autostart")),
      entryName_(std::move(entryName)) {}

QString KivAutostart::entryPath() const {
    return directory_ + QLatin1Char('/') + entryName_ + QLatin1String(".desktop");
}

bool KivAutostart::isEnabled() const {
    return QFile::exists(entryPath());
}

QString KivAutostart::execLine(const QString& program, const QStringList& arguments) {
    QStringList parts{quoteArgument(program)};
    for (const QString& argument : arguments) parts << quoteArgument(argument);
    return parts.join(QLatin1Char(' '));
}

bool KivAutostart::enable(const QString& displayName, const QString& program,
                          const QStringList& arguments) {
    if (program.isEmpty() || hasControlCharacter(program) || hasControlCharacter(displayName))
        return false;
    for (const QString& argument : arguments)
        if (hasControlCharacter(argument)) return false;
    if (!QDir().mkpath(directory_)) return false;
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QString entry =
        QStringLiteral(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=%1\n"
            "Exec=%2\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n")
            .arg(entryValue(displayName), entryValue(execLine(program, arguments)));
    file.write(entry.toUtf8());
    return file.commit();
}

bool KivAutostart::disable() {
    if (!isEnabled()) return true;
    return QFile::remove(entryPath());
}
