/*
 * Copies option records to and from the settings through one table per record, each entry pairing
 * a key with a pointer to the field it holds. load() starts from a default record, lets Reader
 * overwrite the fields that have a usable stored value and passes the result through normalized();
 * store() walks the same table with Writer and writes the record as it is given. A new record type
 * therefore needs a table, a normalized() specialization and a line in the instantiation list at
 * the end.
 */
#include "KivOptionGroups.h"

#include "KivSettings.h"

#include <limits>
#include <variant>
#include <vector>

namespace KivOptionGroups {
namespace {

// One key of a group and the record field it holds. Integers of a narrower
// type read as their default when the stored number does not fit.
template <typename Record>
struct Binding {
    const char* key;
    // The pointer's type selects the Reader and Writer overload, so a field of another type needs
    // a new alternative here and an overload in both.
    std::variant<bool Record::*, int Record::*, quint16 Record::*, QString Record::*,
                 QStringList Record::*>
        field;
};

template <typename Record>
using Bindings = std::vector<Binding<Record>>;

// Declared without a general body, so a record that has no table of its own does not build.
template <typename Record>
const Bindings<Record>& bindings();

template <>
const Bindings<KivCommonSettings>& bindings() {
    using R = KivCommonSettings;
    static const Bindings<R> table = {
        {"common/awayIdle", &R::awayWhenIdle}, {"common/idleTime", &R::idleTime},
        {"common/awayLock", &R::awayWhenLock}, {"common/awaySaver", &R::awayWhenScreenSaver},
        {"common/autostart", &R::autoStart},   {"common/sendInfo", &R::notifyAboutClient},
    };
    return table;
}

template <>
const Bindings<KivConnectionSettings>& bindings() {
    using R = KivConnectionSettings;
    // connPassword has no entry: load() leaves it at its default and store() does not write it.
    static const Bindings<R> table = {
        {"connection/proxy", &R::connProxy},       {"connection/server", &R::connServer},
        {"connection/port", &R::connPort},         {"connection/auth", &R::connAuth},
        {"connection/username", &R::connUsername},
    };
    return table;
}

template <>
const Bindings<KivMessagesSettings>& bindings() {
    using R = KivMessagesSettings;
    // The keys are the stored form and need not match the field names, as useCtrlEnterToSend
    // shows. Changing a key leaves the old value unread, and the field then comes up with its
    // default.
    static const Bindings<R> table = {
        {"messages/tabsInMessageWindow", &R::msTabsInMessageWindow},
        {"messages/loadHistoryInMessageWindow", &R::msLoadHistoryInMessageWindow},
        {"messages/loadHistoryMessagesCount", &R::msLoadHistoryMessagesCount},
        {"messages/saveMessagesInArchive", &R::msSaveMessagesInArchive},
        {"messages/showLastMessagesFirst", &R::msShowLastMessagesFirst},
        {"messages/notifyAboutWriting", &R::msNotifyAboutWriting},
        {"messages/openWindowOnMessage", &R::msOpenWindowOnMessage},
        {"messages/useEnterToSend", &R::msUseEnterToSend},
        {"messages/useEnterEnterToSend", &R::msUseEnterEnterToSend},
        {"messages/useCtrlEnterToSend", &R::msUseCommandEnterToSend},
        {"messages/useCommandSToSend", &R::msUseCommandSToSend},
        {"messages/closeWindowAfterMessageSent", &R::msCloseWindowAfterMessageSent},
        {"messages/showSmilesInGraphicMode", &R::msGraphicalSmiles},
    };
    return table;
}

template <>
const Bindings<KivContactsSettings>& bindings() {
    using R = KivContactsSettings;
    static const Bindings<R> table = {
        {"contacts/stayOnTop", &R::csStayOnTop},
        {"contacts/onlineContactsOnly", &R::csOnlineContactsOnly},
        {"contacts/noPhoto", &R::csNoPhoto},
        {"contacts/sortByGroups", &R::csSortByGroups},
        {"contacts/sortAlphabetically", &R::csSortAlphabetically},
        {"contacts/sortByStatus", &R::csSortByStatus},
        {"contacts/stickyWindow", &R::csStickyWindow},
    };
    return table;
}

template <>
const Bindings<KivNotificationsSettings>& bindings() {
    using R = KivNotificationsSettings;
    // birthday_hours is the on/off switch, while birthday_hours_count holds the number.
    static const Bindings<R> table = {
        {"notifications/sound_scheme", &R::soundScheme},
        {"notifications/sound_mail", &R::pathNewMail},
        {"notifications/sound_auth", &R::pathIncomingAuthRequest},
        {"notifications/sound_message", &R::pathIncomingMessage},
        {"notifications/sound_outgoing", &R::pathOutgoing},
        {"notifications/sound_buzz", &R::pathBuzz},
        {"notifications/birthday", &R::notifyBirthday},
        {"notifications/birthday_connect", &R::notifyBirthdayEveryConnect},
        {"notifications/birthday_hours", &R::notifyBirthdayEveryHours},
        {"notifications/birthday_days_count", &R::notifyBirthdayDays},
        {"notifications/birthday_hours_count", &R::notifyBirthdayHours},
        {"notifications/popup_status", &R::popupStatus},
        {"notifications/popup_message", &R::popupMessage},
        {"notifications/popup_letter", &R::popupLetter},
    };
    return table;
}

template <>
const Bindings<KivAntispamSettings>& bindings() {
    static const Bindings<KivAntispamSettings> table = {
        {"antispam/type", &KivAntispamSettings::type}};
    return table;
}

template <>
const Bindings<KivLanguageSettings>& bindings() {
    static const Bindings<KivLanguageSettings> table = {
        {"language/language", &KivLanguageSettings::lngLanguage}};
    return table;
}

template <>
const Bindings<KivServiceSettings>& bindings() {
    using R = KivServiceSettings;
    // brokerPort is bound as an int, so Reader takes whatever number is stored and the port range
    // is checked in normalized().
    static const Bindings<R> table = {
        {"service/brokerHost", &R::brokerHost},
        {"service/brokerPort", &R::brokerPort},
        {"service/smsGateway", &R::smsGateway},
        {"service/webAuthHost", &R::webAuthHost},
        {"service/webAuthPageAsIs", &R::webAuthPageAsIs},
        {"service/webHost", &R::webHost},
        {"service/reachabilityHost", &R::reachabilityHost},
        {"service/pictureHost", &R::pictureHost},
        {"service/webmailHost", &R::webmailHost},
        {"service/redirectHost", &R::redirectHost},
        {"service/socialHost", &R::socialHost},
        {"service/blogHost", &R::blogHost},
        {"service/photoHost", &R::photoHost},
        {"service/videoHost", &R::videoHost},
        {"service/cardsHost", &R::cardsHost},
        {"service/horoscopeHost", &R::horoscopeHost},
        {"service/chatDomain", &R::chatDomain},
        {"service/updateHost", &R::updateHost},
        {"service/updatePublicKey", &R::updatePublicKey},
        {"service/publicMailDomains", &R::publicMailDomains},
        {"service/corporateMailDomain", &R::corporateMailDomain},
    };
    return table;
}

// Reads one key into one field. The field must already hold its default, since that value is what
// remains, or is passed as the fallback, when nothing usable is stored.
struct Reader {
    const KivSettings& settings;
    const QString key;

    void operator()(bool& value) const { value = settings.getBool(key, value); }
    void operator()(int& value) const { value = settings.getInt(key, value); }
    void operator()(quint16& value) const {
        int read = settings.getInt(key, value);
        // A number outside 0 to 65535 is dropped instead of being cut to 16 bits: a stored 70000
        // would become 4464, but idleTime stays at 10.
        if (read >= 0 && read <= std::numeric_limits<quint16>::max())
            value = static_cast<quint16>(read);
    }
    void operator()(QString& value) const {
        QString read = settings.get(key);
        // Null leaves the default; an empty text that is not null counts as a value and replaces
        // it.
        if (!read.isNull()) value = read;
    }
    void operator()(QStringList& value) const {
        // "a,,b" reads as two items. Text with no item in it, such as a lone comma, leaves the
        // default, so a list stored empty comes back as the default one.
        QStringList read = settings.get(key).split(u',', Qt::SkipEmptyParts);
        if (!read.isEmpty()) value = read;
    }
};

struct Writer {
    KivSettings& settings;
    const QString key;

    void operator()(bool value) const { settings.setBool(key, value); }
    void operator()(int value) const { settings.setInt(key, value); }
    void operator()(quint16 value) const { settings.setInt(key, value); }
    void operator()(const QString& value) const { settings.set(key, value); }
    // The comma is the separator Reader splits at, so an item must not contain one.
    void operator()(const QStringList& value) const { settings.set(key, value.join(u',')); }
};

}  // namespace

// No range rule applies here, but load() calls normalized() for every record, so the
// specialization has to exist.
template <>
KivCommonSettings normalized(KivCommonSettings record) {
    return record;
}

template <>
KivConnectionSettings normalized(KivConnectionSettings record) {
    return record;
}

template <>
KivMessagesSettings normalized(KivMessagesSettings record) {
    // Zero or less falls back to the default, here 6, while a large count is kept.
    if (record.msLoadHistoryMessagesCount <= 0)
        record.msLoadHistoryMessagesCount = KivMessagesSettings{}.msLoadHistoryMessagesCount;
    return record;
}

template <>
KivContactsSettings normalized(KivContactsSettings record) {
    // Alphabetical order wins when both are set; with neither set the record stays as it is.
    if (record.csSortAlphabetically) record.csSortByStatus = false;
    return record;
}

template <>
KivNotificationsSettings normalized(KivNotificationsSettings record) {
    const KivNotificationsSettings defaults;
    if (record.notifyBirthdayDays <= 0) record.notifyBirthdayDays = defaults.notifyBirthdayDays;
    if (record.notifyBirthdayHours <= 0) record.notifyBirthdayHours = defaults.notifyBirthdayHours;
    return record;
}

template <>
KivAntispamSettings normalized(KivAntispamSettings record) {
    return record;
}

template <>
KivLanguageSettings normalized(KivLanguageSettings record) {
    return record;
}

template <>
KivServiceSettings normalized(KivServiceSettings record) {
    // 0 is a valid value meaning the standard ports, so -1 or 70000 falls back to it.
    if (record.brokerPort < 0 || record.brokerPort > std::numeric_limits<quint16>::max())
        record.brokerPort = 0;
    return record;
}

// GCC 12 at -O3 follows the visitor into member types a record does not have
// (the variant holds every kind of field) and reports array bounds there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
template <typename Record>
Record load(const KivSettings& settings) {
    Record record;
    for (const Binding<Record>& binding : bindings<Record>()) {
        const Reader reader{settings, QString::fromLatin1(binding.key)};
        // The lambda is compiled for each pointer type in the variant, and record.*member then
        // yields a field whose type picks the overload.
        std::visit([&](auto member) { reader(record.*member); }, binding.field);
    }
    return normalized(std::move(record));
}
#pragma GCC diagnostic pop

template <typename Record>
void store(KivSettings& settings, const Record& record) {
    // The record is not normalized on the way out; a caller that wants the range rules applied has
    // to call normalized() first.
    for (const Binding<Record>& binding : bindings<Record>()) {
        const Writer writer{settings, QString::fromLatin1(binding.key)};
        std::visit([&](auto member) { writer(record.*member); }, binding.field);
    }
}

// The bodies of load() and store() are visible only here, so code including the header links
// against these explicit instantiations. normalized() needs none, as its full specializations are
// already definitions.
#define KIV_OPTION_GROUP(Record)                      \
    template Record load<Record>(const KivSettings&); \
    template void store<Record>(KivSettings&, const Record&);

KIV_OPTION_GROUP(KivCommonSettings)
KIV_OPTION_GROUP(KivConnectionSettings)
KIV_OPTION_GROUP(KivMessagesSettings)
KIV_OPTION_GROUP(KivContactsSettings)
KIV_OPTION_GROUP(KivNotificationsSettings)
KIV_OPTION_GROUP(KivAntispamSettings)
KIV_OPTION_GROUP(KivLanguageSettings)
KIV_OPTION_GROUP(KivServiceSettings)

#undef KIV_OPTION_GROUP

}  // namespace KivOptionGroups
