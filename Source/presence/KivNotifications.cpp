/*
 * Posts desktop notices and turns clicks on them back into actions. A notice carries its kind name
 * and contact address as a text context; the click signal brings that text back, and it is split
 * to choose one of the hooks. The kinds switched on are kept by name in enabled_, and
 * registerNotifications() passes that choice to the notices, which do the filtering. Kind numbers
 * are cast straight to KivDesktopNotices::Kind, so both enumerations must use the same numbers.
 */
#include "KivNotifications.h"

#include "KivContactViewController.h"
#include "KivDesktopNotices.h"
#include "KivMainThread.h"

#include <utility>

namespace {
constexpr int kKinds = 6;
const QString kNoAddress = QStringLiteral("nil");
}  // namespace

KivNotifications::KivNotifications(KivDesktopNotices& notices,
                                   const KivNotificationsSettings& settings,
                                   KivServiceSettings service, Hooks hooks, QObject* parent)
    : QObject(parent), notices_(notices), service_(std::move(service)), hooks_(std::move(hooks)) {
    enabled_ = {kindName(status), kindName(buzz), kindName(auth)};
    setNotificationEnabled(mail, settings.popupLetter);
    setNotificationEnabled(letter, settings.popupLetter);
    setNotificationEnabled(message, settings.popupMessage);
    registerNotifications();
    connect(&notices_, &KivDesktopNotices::clicked, this,
            &KivNotifications::notificationWasClicked);
}

QString KivNotifications::kindName(int kind) {
    // Keeps numbers outside the enumeration away from the cast; callers take the empty name as the
    // sign of an unknown kind.
    if (kind < 0 || kind >= kKinds) return {};
    return KivDesktopNotices::kindName(static_cast<KivDesktopNotices::Kind>(kind));
}

QString KivNotifications::clickContext(int kind, const KivContactViewController* contact) {
    return kindName(kind) + u':' + (contact ? contact->data().email() : kNoAddress);
}

void KivNotifications::showNotification(int kind, const QString& title, const QString& descr,
                                        const QImage& image,
                                        const KivContactViewController* object) {
    assertMainThread();
    // Whether the kind is switched on is not asked here, since the notices decide that themselves.
    if (title.isEmpty() || descr.isEmpty() || kindName(kind).isEmpty()) return;
    notices_.post(static_cast<KivDesktopNotices::Kind>(kind), title, descr, image,
                  clickContext(kind, object));
}

// Changes only the list of names; registerNotifications() has to run afterwards for the notices to
// follow. The contains() test keeps a name from being listed twice.
void KivNotifications::setNotificationEnabled(int kind, bool enabled) {
    const QString name = kindName(kind);
    if (name.isEmpty()) return;
    if (enabled && !enabled_.contains(name)) enabled_.append(name);
    if (!enabled) enabled_.removeAll(name);
}

void KivNotifications::applyNotificationSettings(const KivNotificationsSettings& settings) {
    // Mail and letters share one option. Wake-up and authorization are not touched here and keep
    // the state they had.
    setNotificationEnabled(mail, settings.popupLetter);
    setNotificationEnabled(letter, settings.popupLetter);
    setNotificationEnabled(message, settings.popupMessage);
    setNotificationEnabled(status, settings.popupStatus);
    registerNotifications();
}

void KivNotifications::registerNotifications() {
    // The notices honour the enabled set themselves: a kind switched off is
    // not shown at all.
    for (int kind = 0; kind < kKinds; ++kind)
        notices_.setKindEnabled(static_cast<KivDesktopNotices::Kind>(kind),
                                enabled_.contains(kindName(kind)));
}

void KivNotifications::notificationWasClicked(const QString& context) {
    assertMainThread();
    // The first colon is the separator, so a kind name must not contain one, while the address
    // after it may.
    const qsizetype colon = context.indexOf(u':');
    if (colon < 0) return;
    const QString kind = context.left(colon);
    const QString address = context.mid(colon + 1);
    // Tested before the address is looked at, because these two kinds open the webmail whatever
    // contact they name, "nil" included.
    if (kind == kindName(mail) || kind == kindName(letter)) {
        if (hooks_.openUrlInBrowser)
            hooks_.openUrlInBrowser(QUrl(KivServiceSettings::httpUrl(
                service_.webmailHost, QStringLiteral("/cgi-bin/start"))));
        return;
    }
    if (address == kNoAddress || address.isEmpty() || !hooks_.contactWithEmail) return;
    // The context holds an address and not a pointer, so the contact is looked up at the time of
    // the click, and a null result ends the matter.
    KivContactViewController* contact = hooks_.contactWithEmail(address);
    if (!contact) return;
    if (kind == kindName(message) || kind == kindName(status) || kind == kindName(buzz)) {
        if (hooks_.showMessageWindow) hooks_.showMessageWindow(*contact);
    } else if (kind == kindName(auth)) {
        if (hooks_.showAuthorizationRequest) hooks_.showAuthorizationRequest(*contact);
    }
}
