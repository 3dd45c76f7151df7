/*
 * Keeps the option groups in memory, loaded once from the global data file, and writes each
 * changed group back at once. A setter normalizes the record, stores it and, except for the
 * language, signals the new value. The proxy password takes a separate path: it is read and saved
 * through the password store, whose answers come later, and proxyPasswordPending_ tells whether
 * the first read still counts. The window frame, current tab and last account are not cached but
 * read from the file on each call.
 */
#include "KivSettingsController.h"

#include "KivMainThread.h"
#include "KivOptionGroups.h"
#include "KivPasswordStore.h"
#include "KivSettings.h"

#include <QPointer>

namespace {

const QString kCurrentTab = QStringLiteral("settings/currentTab");
const QString kLastAccount = QStringLiteral("general/last_account");
const QString kWindowX = QStringLiteral("general/window_x");
const QString kWindowY = QStringLiteral("general/window_y");
const QString kWindowW = QStringLiteral("general/window_w");
const QString kWindowH = QStringLiteral("general/window_h");

}  // namespace

// The order matters: currentTab() falls back to the first entry.
const QStringList& KivSettingsController::pageIdentifiers() {
    static const QStringList identifiers = {
        QStringLiteral("tbiCommon"),        QStringLiteral("tbiConnection"),
        QStringLiteral("tbiMessages"),      QStringLiteral("tbiContacts"),
        QStringLiteral("tbiNotifications"), QStringLiteral("tbiAntispam"),
        QStringLiteral("tbiLanguage"),
    };
    return identifiers;
}

KivSettingsController::KivSettingsController(const KivDataRoot& root, KivPasswordStore& passwords,
                                             QObject* parent)
    : QObject(parent), root_(root), passwords_(passwords) {
    const KivSettings file(root_, KivSettings::globalFile());
    common_ = KivOptionGroups::load<KivCommonSettings>(file);
    connection_ = KivOptionGroups::load<KivConnectionSettings>(file);
    messages_ = KivOptionGroups::load<KivMessagesSettings>(file);
    contacts_ = KivOptionGroups::load<KivContactsSettings>(file);
    notifications_ = KivOptionGroups::load<KivNotificationsSettings>(file);
    antispam_ = KivOptionGroups::load<KivAntispamSettings>(file);
    language_ = KivOptionGroups::load<KivLanguageSettings>(file);
    service_ = KivOptionGroups::load<KivServiceSettings>(file);
    // Comes after connection_ is loaded, since the answer fills in that record's password.
    loadProxyPassword();
}

void KivSettingsController::loadProxyPassword() {
    proxyPasswordPending_ = true;
    // The password store is owned elsewhere and may outlive this controller, so the callback must
    // not hold a bare `this`.
    QPointer<KivSettingsController> self(this);
    passwords_.load(KivPasswordSlot::proxy(),
                    [self](bool found, const QString& password, const QString& error) {
                        // The flag is cleared when setConnectionSettings() takes a new password;
                        // without this test the old saved one would overwrite it.
                        if (self == nullptr || !self->proxyPasswordPending_)
                            return;  // replaced meanwhile
                        self->proxyPasswordPending_ = false;
                        // Reported before `found` is looked at, because a password that cannot be
                        // read arrives with found false and an error.
                        if (!error.isEmpty()) emit self->proxyPasswordProblem(error);
                        if (!found) return;
                        // Changes the record in memory only; the password has just come from
                        // storage and needs no saving.
                        self->connection_.connPassword = password;
                        emit self->connectionSettingsChanged(self->connection_);
                    });
}

template <typename Record>
bool KivSettingsController::storeGroup(const Record& record) {
    // Loads the file afresh because flush() writes the whole tree: starting from an empty one
    // would drop the keys of the other groups.
    KivSettings file(root_, KivSettings::globalFile());
    KivOptionGroups::store(file, record);
    return file.flush();
}

// Rereads the file for the same reason as storeGroup(), so one changed key leaves the others in
// place.
bool KivSettingsController::storeValue(const QString& key, const QString& value) {
    KivSettings file(root_, KivSettings::globalFile());
    file.set(key, value);
    return file.flush();
}

// The group setters share this pattern: the normalized record takes effect and is signalled even
// if storing fails, and only the result tells that it will not survive a restart.
bool KivSettingsController::setCommonSettings(const KivCommonSettings& settings) {
    assertMainThread();
    common_ = KivOptionGroups::normalized(settings);
    bool stored = storeGroup(common_);
    emit commonSettingsChanged(common_);
    return stored;
}

// Judges the texts even when connAuth is off. A ":" in the password is allowed, because the core
// splits at the first one: "ann:a:b@host:80" still gives user "ann" and password "a:b". With both
// texts bad, the password is the one reported.
KivSettingsRefusal KivSettingsController::validate(const KivConnectionSettings& settings) {
    if (settings.connPassword.contains(u'@')) return KivSettingsRefusal::ProxyPasswordHoldsAt;
    if (settings.connUsername.contains(u'@') || settings.connUsername.contains(u':'))
        return KivSettingsRefusal::ProxyUserHoldsSeparator;
    return KivSettingsRefusal::None;
}

KivSettingsRefusal KivSettingsController::setConnectionSettings(
    const KivConnectionSettings& settings) {
    assertMainThread();
    KivSettingsRefusal refusal = validate(settings);
    // Leaves before anything is touched: the old settings stay in force, in memory and in the
    // file, and no signal goes out.
    if (refusal != KivSettingsRefusal::None) return refusal;
    // An empty password given while the saved one is still being read leaves
    // that one to arrive; any other change replaces it.
    bool passwordChanged = settings.connPassword != connection_.connPassword &&
                           !(proxyPasswordPending_ && settings.connPassword.isEmpty());
    // Taken before connection_ is overwritten, for the comparison's outcome to be applied below.
    const QString keptPassword = connection_.connPassword;
    connection_ = KivOptionGroups::normalized(settings);
    if (!passwordChanged) connection_.connPassword = keptPassword;
    bool stored = storeGroup(connection_);
    if (passwordChanged) {
        // Must be cleared before the new password is saved, or the first read's answer could still
        // put the old one back.
        proxyPasswordPending_ = false;  // an answer still on its way is stale
        QPointer<KivSettingsController> self(this);
        // The success flag is ignored because `error` says more: it is also set when the password
        // was saved, but only in the encrypted form.
        passwords_.save(KivPasswordSlot::proxy(), connection_.connPassword,
                        [self](bool, const QString& error) {
                            if (self != nullptr && !error.isEmpty())
                                emit self->proxyPasswordProblem(error);
                        });
    }
    emit connectionSettingsChanged(connection_);
    // Speaks for the settings file alone. The password's outcome is not known yet and comes later
    // through proxyPasswordProblem().
    return stored ? KivSettingsRefusal::None : KivSettingsRefusal::NotStored;
}

bool KivSettingsController::setMessagesSettings(const KivMessagesSettings& settings) {
    assertMainThread();
    messages_ = KivOptionGroups::normalized(settings);
    bool stored = storeGroup(messages_);
    emit messagesSettingsChanged(messages_);
    return stored;
}

bool KivSettingsController::setContactsSettings(const KivContactsSettings& settings) {
    assertMainThread();
    contacts_ = KivOptionGroups::normalized(settings);
    bool stored = storeGroup(contacts_);
    emit contactsSettingsChanged(contacts_);
    return stored;
}

bool KivSettingsController::setNotificationsSettings(const KivNotificationsSettings& settings) {
    assertMainThread();
    notifications_ = KivOptionGroups::normalized(settings);
    bool stored = storeGroup(notifications_);
    emit notificationsSettingsChanged(notifications_);
    return stored;
}

bool KivSettingsController::setAntispamSettings(const KivAntispamSettings& settings) {
    assertMainThread();
    antispam_ = KivOptionGroups::normalized(settings);
    bool stored = storeGroup(antispam_);
    emit antispamSettingsChanged(antispam_);
    return stored;
}

// Unlike the other group setters, this one emits no signal, so a caller must act on the new
// language itself.
bool KivSettingsController::setLanguageSettings(const KivLanguageSettings& settings) {
    assertMainThread();
    language_ = KivOptionGroups::normalized(settings);
    return storeGroup(language_);
}

bool KivSettingsController::setServiceSettings(const KivServiceSettings& settings) {
    assertMainThread();
    service_ = KivOptionGroups::normalized(settings);
    bool stored = storeGroup(service_);
    emit serviceSettingsChanged(service_);
    return stored;
}

// Changes one field in a copy and hands it to the full setter, so normalizing, storing and
// signalling happen as for a whole record. The other single-option methods below do the same.
bool KivSettingsController::setTabsInMessageWindow(bool tabs) {
    KivMessagesSettings settings = messages_;
    settings.msTabsInMessageWindow = tabs;
    return setMessagesSettings(settings);
}

bool KivSettingsController::sortGroups(bool byGroups) {
    KivContactsSettings settings = contacts_;
    settings.csSortByGroups = byGroups;
    return setContactsSettings(settings);
}

bool KivSettingsController::sortContacts(bool byStatus) {
    KivContactsSettings settings = contacts_;
    // The two flags are always set as opposites here, so choosing one order switches the other
    // off.
    settings.csSortByStatus = byStatus;
    settings.csSortAlphabetically = !byStatus;
    return setContactsSettings(settings);
}

bool KivSettingsController::setShowNoPhoto(bool noPhoto) {
    KivContactsSettings settings = contacts_;
    settings.csNoPhoto = noPhoto;
    return setContactsSettings(settings);
}

bool KivSettingsController::setShowOnlineContactsOnly(bool onlineOnly) {
    KivContactsSettings settings = contacts_;
    settings.csOnlineContactsOnly = onlineOnly;
    return setContactsSettings(settings);
}

bool KivSettingsController::enableMailNotifications(bool enable) {
    KivNotificationsSettings settings = notifications_;
    settings.popupLetter = enable;
    return setNotificationsSettings(settings);
}

QString KivSettingsController::currentTab() const {
    QString tab = KivSettings::getOnly(root_, KivSettings::globalFile(), kCurrentTab);
    // A missing file, a missing key and an unknown identifier all end at the first page, so the
    // result is a known page in every case.
    return pageIdentifiers().contains(tab) ? tab : pageIdentifiers().first();
}

bool KivSettingsController::setCurrentTab(const QString& identifier) {
    // Refused before the file is opened, so an unknown identifier never replaces the stored one.
    if (!pageIdentifiers().contains(identifier)) return false;
    return storeValue(kCurrentTab, identifier);
}

QString KivSettingsController::lastAccount() const {
    // The default serves only a missing key; an unreadable file gives a null text, so test the
    // result with isEmpty().
    return KivSettings::getOnly(root_, KivSettings::globalFile(), kLastAccount, QString(""));
}

bool KivSettingsController::setLastAccount(const QString& account) {
    return storeValue(kLastAccount, account);
}

std::optional<QRectF> KivSettingsController::contactListFrame() const {
    const KivSettings file(root_, KivSettings::globalFile());
    QRectF frame(file.getDouble(kWindowX, 0), file.getDouble(kWindowY, 0),
                 file.getDouble(kWindowW, 0), file.getDouble(kWindowH, 0));
    // Missing sizes read as 0 and so mean that no frame was saved. The limits themselves are
    // refused: 40 by 20 gives nothing, 41 by 21 is accepted. The position is not checked.
    if (frame.width() <= 40 || frame.height() <= 20) return std::nullopt;
    return frame;
}

// All four numbers go into one tree and one flush, so a failed write cannot leave a mix of old and
// new. The size is not checked here; one that is too small is stored but read back as no frame.
bool KivSettingsController::setContactListFrame(const QRectF& frame) {
    KivSettings file(root_, KivSettings::globalFile());
    file.setDouble(kWindowX, frame.x());
    file.setDouble(kWindowY, frame.y());
    file.setDouble(kWindowW, frame.width());
    file.setDouble(kWindowH, frame.height());
    return file.flush();
}
