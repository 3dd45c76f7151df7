/*
 * Joins path components below one root and creates the directories on the way with owner-only
 * access. Path, resolve and prepare share the same component check, so ".." or an embedded slash
 * never reaches the join. A refused or failed request comes back as an empty string, which callers
 * must test for before using the result.
 */
#include "KivDataRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr QFileDevice::Permissions kPrivateDirectory =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool makePrivateDirectory(const QString& path) {
    if (!QDir().mkpath(path)) return false;
    // Set on each call, because mkpath also succeeds for a directory that already exists with a
    // wider mode.
    return QFile::setPermissions(path, kPrivateDirectory);
}

bool isKeptAsIs(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '@' ||
           c == '.' || c == '_' || c == '+' || c == '-';
}

}  // namespace

KivDataRoot::KivDataRoot(QString root) : root_(root.isEmpty() ? defaultRoot() : std::move(root)) {}

QString KivDataRoot::defaultRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Vtq");
}

bool KivDataRoot::ensure() const {
    return makePrivateDirectory(root_);
}

bool KivDataRoot::isSafeComponent(const QString& component) {
    return !component.isEmpty() && component != QLatin1String(".") &&
           component != QLatin1String("..") && !component.contains(QLatin1Char('/')) &&
           !component.contains(QChar(0));
}

QString KivDataRoot::path(const QStringList& components) const {
    if (components.isEmpty()) return {};
    for (const QString& component : components)
        if (!isSafeComponent(component)) return {};
    return root_ + QLatin1Char('/') + components.join(QLatin1Char('/'));
}

QString KivDataRoot::resolve(const QString& relative) const {
    // The split keeps empty pieces, so "a//b", "/a" and "" are refused rather than tidied up.
    return path(relative.split(QLatin1Char('/')));
}

QString KivDataRoot::prepare(const QStringList& components) const {
    const QString full = path(components);
    if (full.isEmpty()) return {};
    QString directory = root_;
    if (!makePrivateDirectory(directory)) return {};
    // Stops before the last component, which is left for the caller to create: {"a", "b", "c"}
    // makes the root, "a" and "a/b". Going level by level gives each directory the private mode,
    // which one mkpath for the whole would not.
    for (qsizetype i = 0; i + 1 < components.size(); ++i) {
        directory += QLatin1Char('/') + components[i];
        if (!makePrivateDirectory(directory)) return {};
    }
    return full;
}

QString KivDataRoot::escapeName(const QString& name) {
    const QByteArray bytes = name.toUtf8();
    QString escaped;
    escaped.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Works on UTF-8 bytes, so one character may give several escapes: ".é" becomes
        // "%2E%C3%A9". A dot after the first byte is kept.
        if (isKeptAsIs(c) && !(i == 0 && c == '.'))
            escaped += QLatin1Char(c);
        else
            escaped += QStringLiteral("%%1")
                           .arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'))
                           .toUpper();
    }
    return escaped.isEmpty() ? QStringLiteral("%00") : escaped;
}
