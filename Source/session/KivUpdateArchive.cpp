/*
 * Reads a zip's central directory by hand, lets the unzip tool do the extraction, and swaps the
 * result into place by renaming directories. unpack() runs checkedEntries() first and starts the
 * tool only if the whole listing passes, then walks what was written to disk.
 * replaceInstallation() is a separate last step that expects the staging directory a successful
 * unpack() left behind. Failures come back as false or nullopt with a reason in the error string,
 * which callers may leave null.
 */
#include "KivUpdateArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <sys/stat.h>

namespace KivUpdateArchive {

namespace {

// Zip fields are little-endian. The two sizes are those of the fixed parts only; names, extra
// fields and comments follow them.
constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kEntrySignature = 0x02014b50;
constexpr int kEndSize = 22;
constexpr int kEntrySize = 46;
constexpr int kUnpackLimitMs = 120 * 1000;

// Does no bounds check: the caller must know that two bytes exist at this offset, and four for
// u32.
quint16 u16(const QByteArray& data, qsizetype at) {
    return qFromLittleEndian<quint16>(data.constData() + at);
}
quint32 u32(const QByteArray& data, qsizetype at) {
    return qFromLittleEndian<quint32>(data.constData() + at);
}

// Splitting on "/" compares whole components, so "a/../b" is refused while "a..b/c" passes. A
// directory entry such as "lib/" ends in an empty component, which is allowed.
bool isSafeName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u'\0'))
        return false;
    if (name.size() >= 2 && name.at(1) == u':') return false;  // a drive letter
    for (const QString& part : name.split(u'/')) {
        if (part == u"..") return false;
    }
    return true;
}

// For entries made on Unix the upper 16 bits of the attributes hold the st_mode. For example
// 0x81A40000 gives 0x81A4, whose type bits 0x8000 mean a regular file, while 0xA1FF gives 0xA000,
// a symbolic link, and is refused. Type 0 means that no type was recorded.
bool isAllowedMode(quint16 madeBy, quint32 externalAttributes) {
    constexpr int kUnixHost = 3;
    if ((madeBy >> 8) != kUnixHost) return true;  // no file types recorded
    const quint32 type = (externalAttributes >> 16) & S_IFMT;
    return type == 0 || type == S_IFREG || type == S_IFDIR;
}

bool refuse(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

std::optional<QStringList> checkedEntries(const QString& archivePath, QString* error) {
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(error, QStringLiteral("cannot read the archive"));
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    qsizetype end = -1;
    // The end record is followed by a comment of up to 65535 bytes, so the search runs backwards
    // from the last place the record could start. In a 1000-byte archive without a comment it
    // matches at once, at offset 978. A file shorter than 22 bytes gives a negative start, and the
    // loop body does not run.
    for (qsizetype at = data.size() - kEndSize; at >= 0 && at >= data.size() - kEndSize - 0xffff;
         --at) {
        if (u32(data, at) == kEndSignature) {
            end = at;
            break;
        }
    }
    if (end < 0) {
        refuse(error, QStringLiteral("damaged archive: no central directory"));
        return std::nullopt;
    }
    const quint16 count = u16(data, end + 10);
    const quint32 directoryOffset = u32(data, end + 16);
    // The all-ones values are the zip64 markers for numbers held elsewhere, a form this reader
    // does not follow. The directory must also start no later than the end record.
    if (count == 0xffff || directoryOffset == 0xffffffff || directoryOffset > quint32(end)) {
        refuse(error, QStringLiteral("damaged or unsupported archive"));
        return std::nullopt;
    }
    QStringList names;
    qsizetype at = directoryOffset;
    for (int i = 0; i < count; ++i) {
        // The fixed part has to fit before any of its fields is read; the variable part is checked
        // separately once its three lengths are known.
        if (at + kEntrySize > end || u32(data, at) != kEntrySignature) {
            refuse(error, QStringLiteral("damaged archive: truncated directory"));
            return std::nullopt;
        }
        const quint16 madeBy = u16(data, at + 4);
        const quint16 nameLength = u16(data, at + 28);
        // A 9-byte name with no extra field and no comment puts the next entry at at + 46 + 9 = at
        // + 55.
        const qsizetype next =
            at + kEntrySize + nameLength + u16(data, at + 30) + u16(data, at + 32);
        if (next > end) {
            refuse(error, QStringLiteral("damaged archive: truncated directory"));
            return std::nullopt;
        }
        const QString name = QString::fromUtf8(data.mid(at + kEntrySize, nameLength));
        if (!isSafeName(name)) {
            refuse(error, QStringLiteral("archive entry outside the installation: ") + name);
            return std::nullopt;
        }
        if (!isAllowedMode(madeBy, u32(data, at + 38))) {
            refuse(error, QStringLiteral("archive entry is a link or special file: ") + name);
            return std::nullopt;
        }
        names.append(name);
        at = next;
    }
    return names;
}

bool unpack(const QString& archivePath, const QString& staging, QString* error) {
    if (!checkedEntries(archivePath, error)) return false;
    // An existing directory is refused before fail() is defined, so the cleanup can only remove a
    // directory created by this call.
    if (QFileInfo::exists(staging) || !QDir().mkpath(staging))
        return refuse(error, QStringLiteral("cannot create the staging directory"));
    auto fail = [&](const QString& why) {
        QDir(staging).removeRecursively();
        return refuse(error, why);
    };
    QProcess tool;
    tool.setProgram(QStringLiteral("unzip"));
    // With -o the tool overwrites without asking; a question would get no answer here and would
    // last until the time limit.
    tool.setArguments(
        {QStringLiteral("-qq"), QStringLiteral("-o"), archivePath, QStringLiteral("-d"), staging});
    tool.start();
    // Also false when the tool could not be started. After a kill the process is waited for, so
    // that it is not still writing while fail() removes the directory.
    if (!tool.waitForFinished(kUnpackLimitMs)) {
        tool.kill();
        tool.waitForFinished();
        return fail(QStringLiteral("the archive could not be unpacked"));
    }
    // The exit code has a meaning only after a normal exit. Any nonzero code counts as failure,
    // including the one unzip uses for mere warnings.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return fail(QStringLiteral("the archive could not be unpacked"));
    // Hidden and System are needed to list dot files, broken links and special files, which the
    // default filters would pass over.
    QDirIterator walk(staging,
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo entry(walk.next());
        // isFile() and isDir() follow links, so a link to a regular file would pass them;
        // isSymLink() has to be asked as well.
        if (entry.isSymLink() || !(entry.isFile() || entry.isDir()))
            return fail(QStringLiteral("archive entry is a link or special file: ") +
                        entry.fileName());
    }
    return true;
}

bool replaceInstallation(const QString& staging, const QString& installation, QString* error) {
    const QString old = installation + QStringLiteral(".old");
    // A leftover from an earlier run would block the rename, which needs a free target name.
    QDir(old).removeRecursively();
    if (!QDir().rename(installation, old))
        return refuse(error, QStringLiteral("cannot move the installation aside"));
    // Between the two renames nothing stands at the installation's path. If the second one fails,
    // the old directory is renamed back; it is deleted only after the new one is in place.
    if (!QDir().rename(staging, installation)) {
        QDir().rename(old, installation);
        return refuse(error, QStringLiteral("cannot put the update in place"));
    }
    QDir(old).removeRecursively();
    return true;
}

}  // namespace KivUpdateArchive
