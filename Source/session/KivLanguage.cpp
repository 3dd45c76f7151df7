/*
 * Loads up to two language tables at construction and answers text numbers from them, the chosen
 * one first and the default second. Loading and lookup report failure as a null table or an empty
 * optional, so a bad file or text falls through to the next source and finally to an empty string.
 */
#include "KivLanguage.h"

#include "KivTextFormat.h"
#include "language.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <array>

namespace {

constexpr std::array<const char*, 5> kLanguageNames = {"russian", "english", "ucraine", "uzbek",
                                                       "kazakh"};

// Language files can be large compared with a texts table; anything beyond
// this is not a language file.
constexpr qint64 kMaxLanguageFileSize = 8 * 1024 * 1024;

}  // namespace

void KivLanguage::TableDeleter::operator()(s_language* table) const {
    dovLanguageFree(table);
}

QString KivLanguage::builtInDirectory() {
    return QStringLiteral(":/kiv/lng");
}

QString KivLanguage::nameForIndex(int index) {
    if (index < 0 || index >= static_cast<int>(kLanguageNames.size())) return {};
    return QString::fromLatin1(kLanguageNames[index]);
}

KivLanguage::KivLanguage(const QString& language, const QString& directory)
    : default_(load(directory, QString::fromLatin1(kDefaultLanguage))) {
    // Lower case makes "English" find the file "english". When the default is chosen, chosen_
    // stays null instead of holding the same table twice.
    QString chosen = language.toLower();
    if (!chosen.isEmpty() && chosen != QLatin1String(kDefaultLanguage))
        chosen_ = load(directory, chosen);
}

KivLanguage::~KivLanguage() = default;

KivLanguage::Table KivLanguage::load(const QString& directory, const QString& name) {
    // The name must be a plain entry of the directory, so "../x" and ".x" load nothing.
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.')) return nullptr;
    QFile file(QDir(directory).filePath(name));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxLanguageFileSize) return nullptr;
    QByteArray image = file.readAll();
    // A read that broke off is dropped here, before half a file reaches the parser.
    if (file.error() != QFileDevice::NoError) return nullptr;
    return Table(dovLanguageParse(image.constData(), static_cast<size_t>(image.size())));
}

std::optional<QString> KivLanguage::lookup(const Table& table, int number) {
    // The range is checked before narrowing: 65536 would otherwise wrap to 0 and fetch another
    // text.
    if (table == nullptr || number < 0 || number > 0xFFFF) return std::nullopt;
    const char* text = dovLanguageGetString(table.get(), static_cast<uint16_t>(number));
    if (text == nullptr) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(QByteArrayView(text));
    if (decoder.hasError()) return std::nullopt;
    return decoded;
}

QString KivLanguage::string(int number) const {
    // A text that is present but empty counts as found and does not fall back to the default.
    if (std::optional<QString> text = lookup(chosen_, number)) return *text;
    return lookup(default_, number).value_or(QString());
}

QString KivLanguage::format(int number, const QStringList& args) const {
    return KivTextFormat::fill(string(number), args);
}
