// The interface texts of the chosen language, by number, with the default
// language ("russian") behind it for every number the chosen one lacks.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct s_language;

class KivLanguage {
  public:
    static constexpr const char* kDefaultLanguage = "russian";
    // Where the language files are built in (one file per language, named
    // after it).
    static QString builtInDirectory();

    // The file name for a stored `language/language` index ("russian",
    // "english", "ucraine", "uzbek", "kazakh"); empty outside 0..4.
    static QString nameForIndex(int index);

    // Loads the default language and, unless `language` is empty or names the
    // default, the chosen one, both from `directory`. A chosen language that
    // cannot be read leaves only the default; a missing default leaves every
    // text empty.
    explicit KivLanguage(const QString& language = {},
                         const QString& directory = builtInDirectory());
    ~KivLanguage();
    KivLanguage(const KivLanguage&) = delete;
    KivLanguage& operator=(const KivLanguage&) = delete;

    // The text of `number` in the chosen language, else in the default one
    // (also when the chosen one's bytes are not valid UTF-8); empty when
    // neither has it.
    QString string(int number) const;
    // The text of `number` with its placeholders (%@, %s, %d, %1, ...) filled
    // by position with `args`, which are never read as formats.
    QString format(int number, const QStringList& args) const;

    bool hasChosenLanguage() const { return chosen_ != nullptr; }
    bool hasDefaultLanguage() const { return default_ != nullptr; }

  private:
    struct TableDeleter {
        void operator()(s_language* table) const;
    };
    using Table = std::unique_ptr<s_language, TableDeleter>;

    static Table load(const QString& directory, const QString& name);
    // The valid UTF-8 text of `number`, or nothing.
    static std::optional<QString> lookup(const Table& table, int number);

    Table default_;
    Table chosen_;
};
