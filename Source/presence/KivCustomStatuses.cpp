/*
 * Keeps the custom statuses of one account in a settings file, under keys numbered from 1 such as
 * "status1/title". Reading starts from the built-in list and overwrites only the positions whose
 * stored entry is usable, so callers get a full list whatever the file holds. No list is cached
 * between calls, and without an account nothing is read or written.
 */
#include "KivCustomStatuses.h"

#include "KivContactData.h"
#include "KivSettings.h"

namespace {

QString key(int position, const char* field) {
    return QStringLiteral("status%1/%2").arg(position).arg(QLatin1String(field));
}

}  // namespace

KivCustomStatuses::KivCustomStatuses(const KivDataRoot& root, QString account)
    : root_(root), account_(std::move(account)) {}

KivCustomStatusList KivCustomStatuses::defaults() {
    return {{{31, QStringLiteral("Работаю"), QStringLiteral("rabotau"), true},
             {26, QStringLiteral("Курю"), QStringLiteral("kuru"), true},
             {30, QStringLiteral("Пью кофе"), QStringLiteral("pu_kofe"), true},
             {49, QStringLiteral("Влюблен"), QStringLiteral("s0012"), true},
             {36, QStringLiteral("Учусь"), QStringLiteral("v_shkole"), true}}};
}

KivCustomStatusList KivCustomStatuses::readStatuses() const {
    KivCustomStatusList statuses = defaults();
    if (account_.isEmpty()) return statuses;
    const QStringList file = KivSettings::accountFile(account_, QLatin1String(kFileName));
    if (!KivSettings::configFileExists(root_, file)) {
        // The result of the save is not needed: the caller gets the defaults whether or not the
        // file could be created.
        saveStatuses(statuses);
        return statuses;
    }
    KivSettings settings(root_, file);
    for (int i = 0; i < int(statuses.size()); ++i) {
        const int position = i + 1;
        const QString title = settings.get(key(position, "title"));
        const QString image = settings.get(key(position, "image"));
        const int status = settings.getInt(key(position, "status"), 0);
        // A damaged entry (no title or picture, a number that is not a
        // user-defined status) keeps the default.
        if (title.isEmpty() || image.isEmpty() || !KivContactData::isUserStatus(status)) continue;
        // The title is cut here as well, since the file may hold a longer one than saveStatuses()
        // writes. A state other than "On", a missing one included, makes the row inactive and does
        // not bring back the default.
        statuses[size_t(i)] = {status, title.left(KivStatusContainer::kMaxTitleLength), image,
                               settings.get(key(position, "state")) == QLatin1String("On")};
    }
    return statuses;
}

bool KivCustomStatuses::saveStatuses(const KivCustomStatusList& statuses) const {
    if (account_.isEmpty()) return false;
    KivSettings settings(root_, KivSettings::accountFile(account_, QLatin1String(kFileName)));
    for (int i = 0; i < int(statuses.size()); ++i) {
        const KivStatusContainer& s = statuses[size_t(i)];
        const int position = i + 1;
        settings.set(key(position, "title"), s.title.left(KivStatusContainer::kMaxTitleLength));
        settings.set(key(position, "state"),
                     s.active ? QStringLiteral("On") : QStringLiteral("Off"));
        settings.set(key(position, "image"), s.image);
        settings.setInt(key(position, "status"), s.status);
    }
    return settings.flush();
}

QString KivCustomStatuses::titleForStatus(int status) const {
    if (account_.isEmpty() || !KivContactData::isUserStatus(status)) return {};
    // Inactive positions match too. The list is read from the file for this lookup, which creates
    // the file if it is missing.
    for (const KivStatusContainer& s : readStatuses())
        if (s.status == status) return s.title;
    return {};
}
