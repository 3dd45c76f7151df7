/*
 * Wires the session classes together, with the rig itself as their presence, account store and
 * alert presenter. Connection callbacks go through the packet processor to the events handler,
 * which works on the contact list, the status menu and the blog. Sign-in runs the other way, from
 * the status menu through a hook to the login controller and its link to the connection. The hooks
 * look up members when they are called, so they can name objects that are built further down.
 */
#include "KivSessionRig.h"

#include <QObject>

#include "KivLanguage.h"

namespace {

// A text is just its number, so a test can look for an alert such as "#1013" whatever the
// language.
QString text(int number) {
    return QStringLiteral("#%1").arg(number);
}

}  // namespace

KivSessionRig::KivSessionRig(int port, const QString& account, const QString& password,
                             KivNetworkReachability* reachability) {
    lastAccount_ = account;
    passwords_.insert(account, password);

    KivConnectionConfig config;
    config.serverHost = QStringLiteral("127.0.0.1");
    config.serverPort = port;
    config.timeout = 5;
    KivConnectionServices services;
    services.center = &center;
    services.alerts = this;
    services.text = text;
    services.reachability = reachability;
    services.openUrl = [](const QUrl&) {};
    connection = std::make_unique<KivConnection>(config, services);
    signInLink = std::make_unique<KivConnectionSignIn>(*connection);
    bridge = std::make_unique<KivConnectionBridge>(*connection);

    contactList = std::make_unique<KivContactListController>(
        [](uint16_t n) { return text(n); }, [this] { return connection->connected(); });
    QObject::connect(contactList.get(), &KivContactListController::listLoaded,
                     [this] { ++listsLoaded; });
    contactEvents = std::make_unique<KivContactListEvents>(
        *contactList,
        KivContactListEvents::Hooks{
            [this](KivContactViewController&, const KivIncomingMessage& m) { messages << m.text; },
            [this](KivContactViewController& c) {
                if (onAuthorized) onAuthorized(c);
            }});

    blog = std::make_unique<KivPersonalBlogController>(
        personalData, root, KivServiceLinks({}), [](uint16_t n) { return text(n); },
        KivPersonalBlogController::Hooks{});

    KivStatusMenuController::Hooks hooks;
    hooks.storeAccountValue = [this](const QString& a, const QString& k, const QString& v) {
        setAccountValue(a, k, v);
    };
    // login does not exist yet at this point, only when the hook runs. The count rises before the
    // attempt, so a failed sign-in counts too.
    hooks.signIn = [this](const KivSignInMenuItem* item) {
        ++signIns;
        login->loginWithAccountMenuItemPressed(item);
    };
    hooks.detachContactList = [this] { processor->contactsLoaded(false); };
    hooks.contactsOffline = [this] { contactList->makeAllContactsOffline(); };
    statusMenu = std::make_unique<KivStatusMenuController>(
        *bridge, personalData, root, *this, [](uint16_t n) { return text(n); }, hooks);

    KivLoginWindowController::Config loginConfig;
    // With 200 ms between retries, a test that waits one second sees several of them.
    loginConfig.retryInterval = std::chrono::milliseconds(200);
    login = std::make_unique<KivLoginWindowController>(
        *signInLink, *this, *this, *this, [](uint16_t n) { return text(n); }, loginConfig);

    KivEventsHandler::Services handlerServices;
    handlerServices.requests = &connection->requests();
    handlerServices.showCriticalMessage = [this](const QString& t) {
        connection->alerts().showCriticalMessage(t);
    };
    handlerServices.options = [this] { return options; };
    handlerServices.text = text;
    handler =
        std::make_unique<KivEventsHandler>(*contactEvents, *statusMenu, *blog, handlerServices);
    handler->registerServerEvents(center);
    processor = std::make_unique<KivPacketProcessor>(*handler, *bridge);
    // Comes last because the callback gets the processor as a raw pointer and needs the whole
    // chain behind it.
    connection->setHandler(&KivPacketProcessor::callback, processor.get());
}

// Members are destroyed in reverse order of declaration, which would take the processor before the
// connection that was given a raw pointer to it; hence the explicit reset.
KivSessionRig::~KivSessionRig() {
    // The core stops calling back before the translation goes.
    connection.reset();
}

// The blog learns its account before the status menu completes the login.
void KivSessionRig::signedIn(const QString& account, int status) {
    blog->setOwnEmail(account);
    statusMenu->loginCompleted(account, status);
}
