/*
 * Wraps the C settings tree in typed reads and writes on one file. An object prepares the path,
 * loads the file into its tree and then works in memory, so setters have no effect on disk until
 * flush() succeeds. The typed readers and writers all go through get() and set(), which convert
 * between QString and UTF-8. Two objects on the same file do not see each other's changes, and the
 * last one flushed wins.
 */
#include "KivSettings.h"

#include "imsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// Reads `path` into `tree`. False when the file cannot be opened; a damaged
// file still gives the keys read before and after its bad lines.
bool readInto(TSettings* tree, const QString& path) {
    if (!QFileInfo(path).isFile()) return false;
    QByteArray native = QFile::encodeName(path);
    dovSettingsRead(tree, native.constData());
    // The result tells whether the file could be opened for reading, not whether its text parsed
    // well.
    return QFileInfo(path).isReadable();
}

// The key's text, `def` when it is missing, null for an invalid key path.
QString lookup(TSettings* tree, const QString& key, const QString& def) {
    // Kept in a local because the returned pointer may be the default itself, which must live
    // until the text is copied.
    QByteArray defBytes = def.toUtf8();
    const char* value = dovSettingsGet(tree, key.toUtf8().constData(),
                                       def.isNull() ? nullptr : defBytes.constData());
    return value == nullptr ? QString() : QString::fromUtf8(value);
}

}  // namespace

// The tree comes from the C library, so its own function must free it; a plain delete would be
// wrong.
void KivSettings::TreeDeleter::operator()(TSettings* tree) const {
    dovSettingsFree(tree);
}

QStringList KivSettings::globalFile() {
    return {QLatin1String(kDataFileName)};
}

QStringList KivSettings::accountFile(const QString& account, const QString& name) {
    // Only the account is escaped; `name` becomes a path component as given.
    return {KivDataRoot::escapeName(account), name};
}

QString KivSettings::keyComponent(const QString& name) {
    return KivDataRoot::escapeName(name);
}

bool KivSettings::prepare(const KivDataRoot& root, const QStringList& file) {
    return !root.prepare(file).isEmpty();
}

bool KivSettings::configFileExists(const KivDataRoot& root, const QStringList& file) {
    QString path = root.path(file);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

std::optional<QStringList> KivSettings::getAccounts(const KivDataRoot& root) {
    QDir directory(root.root());
    if (!directory.exists() || !directory.isReadable()) return std::nullopt;
    QStringList accounts;
    const QStringList names =
        directory.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
    // "a@b" is listed, while "ab" and "a@b@c" are not.
    for (const QString& name : names)
        if (name.count(u'@') == 1) accounts << name;
    return accounts;
}

QString KivSettings::getOnly(const KivDataRoot& root, const QStringList& file, const QString& key,
                             const QString& def) {
    QString path = root.path(file);
    std::unique_ptr<TSettings, TreeDeleter> tree(dovSettingsInit());
    // An unreadable file returns before the lookup, so `def` is not used then.
    if (path.isEmpty() || tree == nullptr || !readInto(tree.get(), path)) return {};
    return lookup(tree.get(), key, def);
}

KivSettings::KivSettings(const KivDataRoot& root, const QStringList& file)
    : path_(root.prepare(file)), tree_(dovSettingsInit()) {
    // The result is ignored on purpose of the contract: a file not there yet simply leaves the
    // tree empty.
    if (isValid()) readInto(tree_.get(), path_);
}

KivSettings::~KivSettings() = default;

QString KivSettings::get(const QString& key, const QString& def) const {
    return tree_ == nullptr ? def : lookup(tree_.get(), key, def);
}

void KivSettings::set(const QString& key, const QString& value) {
    if (tree_ == nullptr) return;
    dovSettingsSet(tree_.get(), key.toUtf8().constData(),
                   value.isNull() ? "" : value.toUtf8().constData());
}

bool KivSettings::flush() {
    if (!isValid()) return false;
    return dovSettingsWrite(tree_.get(), QFile::encodeName(path_).constData()) == 0;
}

bool KivSettings::getBool(const QString& key, bool def) const {
    // A missing key gives a null text, which equals neither letter and so ends at `def`.
    QString value = get(key);
    if (value == QLatin1String("Y")) return true;
    if (value == QLatin1String("N")) return false;
    return def;
}

void KivSettings::setBool(const QString& key, bool value) {
    set(key, value ? QStringLiteral("Y") : QStringLiteral("N"));
}

int KivSettings::getInt(const QString& key, int def) const {
    bool ok = false;
    // Missing, malformed and too large texts all clear `ok`: "2147483648" gives `def`.
    int value = get(key).toInt(&ok, 10);
    return ok ? value : def;
}

void KivSettings::setInt(const QString& key, int value) {
    set(key, QString::number(value));
}

double KivSettings::getDouble(const QString& key, double def) const {
    bool ok = false;
    double value = get(key).toDouble(&ok);
    return ok && std::isfinite(value) ? value : def;
}

// Keeps six decimals and never writes an exponent: 0.1234567 is saved as "0.123457".
void KivSettings::setDouble(const QString& key, double value) {
    set(key, QString::number(value, 'f', 6));
}

QColor KivSettings::getColor(const QString& key, QColor def) const {
    bool ok = false;
    uint value = get(key).toUInt(&ok, 10);
    // 16711680 (0xFF0000) is red; 16777216 is one past the largest colour and gives `def`.
    if (!ok || value > 0xFFFFFFu) return def;
    return QColor::fromRgb(static_cast<QRgb>(value));
}

// rgb() carries alpha in its top byte. Opaque red is 0xFFFF0000; unmasked, getColor() would refuse
// it as too large.
void KivSettings::setColor(const QString& key, const QColor& value) {
    set(key, QString::number(value.rgb() & 0xFFFFFFu));
}

QDate KivSettings::getDate(const QString& key) const {
    return QDate::fromString(get(key), Qt::ISODate);
}

// An invalid date is stored as a null text, which reads back as an invalid date.
void KivSettings::setDate(const QString& key, const QDate& value) {
    set(key, value.isValid() ? value.toString(Qt::ISODate) : QString());
}

QDateTime KivSettings::getDateTime(const QString& key) const {
    return QDateTime::fromString(get(key), Qt::ISODate);
}

// Converted to UTC first, so 12:00 at +02:00 is saved as 10:00 with a "Z". ISODate drops the
// milliseconds.
void KivSettings::setDateTime(const QString& key, const QDateTime& value) {
    set(key, value.isValid() ? value.toUTC().toString(Qt::ISODate) : QString());
}
