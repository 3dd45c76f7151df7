// One settings file below the data root, read whole into a settings tree when
// the object is made, changed in memory and written back whole (atomically,
// through a temporary file) only on flush(). Values are UTF-8 texts under
// slash-separated key paths ("messages/fontName").
//
// Files are named by their path components below the data root, so a name
// that came from a server never adds a directory level: use accountFile() for
// an account's files and keyComponent() for an address inside a key path.
#pragma once

#include "KivDataRoot.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct TSettings;

class KivSettings {
  public:
    static constexpr const char* kDataFileName = "data.vtq";

    // The global data file: "data.vtq" in the data root.
    static QStringList globalFile();
    // A file of one account: its directory (the escaped address) and `name`.
    static QStringList accountFile(const QString& account,
                                   const QString& name = QLatin1String(kDataFileName));
    // An address or other outside name made safe as one key-path component
    // ("contacts/<address>/notify"); a valid address stays as it is.
    static QString keyComponent(const QString& name);

    // Creates every directory of `file` but the last component, from the data
    // root down. False when that fails or `file` is not a safe path.
    static bool prepare(const KivDataRoot& root, const QStringList& file);
    static bool configFileExists(const KivDataRoot& root, const QStringList& file);
    // Directories of the data root whose name holds exactly one "@", in
    // listing order; nothing when the data root cannot be listed.
    static std::optional<QStringList> getAccounts(const KivDataRoot& root);
    // Reads `file` into a fresh tree and looks `key` up with `def`. A null
    // QString when the file cannot be read or the lookup gives nothing.
    static QString getOnly(const KivDataRoot& root, const QStringList& file, const QString& key,
                           const QString& def = {});

    // Prepares the file's directories and reads it; a missing or unreadable
    // file gives an empty tree, a damaged one the keys that could be read.
    KivSettings(const KivDataRoot& root, const QStringList& file);
    ~KivSettings();
    KivSettings(const KivSettings&) = delete;
    KivSettings& operator=(const KivSettings&) = delete;

    // False when the path was refused or the tree could not be made; such an
    // object reads every key as its default and never writes.
    bool isValid() const { return tree_ != nullptr && !path_.isEmpty(); }
    const QString& fullPath() const { return path_; }

    // The key's text, or `def` when it is missing (a null QString when `def`
    // is null). An invalid key path gives a null QString.
    QString get(const QString& key, const QString& def = {}) const;
    // Stores `value`; a null value is stored as the empty text.
    void set(const QString& key, const QString& value);
    // Writes the whole tree to the file. False when it cannot be written; the
    // old file is then left as it was.
    bool flush();

    // Typed values. Readers give `def` for a missing key or a text that is not
    // of the type: yes/no is "Y" or "N" only; integers are decimal and must
    // fit an int; colours are the decimal 0xRRGGBB; dates are "yyyy-MM-dd",
    // date-times ISO 8601 in UTC.
    bool getBool(const QString& key, bool def) const;
    void setBool(const QString& key, bool value);
    int getInt(const QString& key, int def) const;
    void setInt(const QString& key, int value);
    double getDouble(const QString& key, double def) const;
    void setDouble(const QString& key, double value);
    QColor getColor(const QString& key, QColor def) const;
    void setColor(const QString& key, const QColor& value);
    QDate getDate(const QString& key) const;
    void setDate(const QString& key, const QDate& value);
    QDateTime getDateTime(const QString& key) const;
    void setDateTime(const QString& key, const QDateTime& value);

  private:
    struct TreeDeleter {
        void operator()(TSettings* tree) const;
    };

    QString path_;
    std::unique_ptr<TSettings, TreeDeleter> tree_;
};
