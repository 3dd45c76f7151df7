/*
 * Builds the client's parts, links them with hooks and signals, runs start-up and sign-in, and
 * takes it all down again. Construction goes in three steps: session objects, then windows that
 * refer to them, then signals between the two. Packets from the connection pass through the packet
 * processor to the events handler, and from there to the contact list, the status menu and the
 * blog; incoming messages go on to the conversations. The conversations and history files belong
 * to one account, so they appear at sign-in and are replaced when the account changes. Many hooks
 * capture this object and look members up when called, so the order of teardown matters as much as
 * the order of creation.
 */
#include "KivApplicationController.h"

#include "KivSideServices.h"

#include "KivContactActions.h"
#include "KivDirectorySearch.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include "KivAboutWindow.h"
#include "KivAutostart.h"
#include "KivContactMenu.h"
#include "KivContactViewController.h"
#include "KivHistoryWindows.h"
#include "KivLoginWindow.h"
#include "KivMailPanel.h"
#include "KivMainWindow.h"
#include "KivMessageBoxAlertPresenter.h"
#include "KivMessageWindow.h"
#include "KivRestart.h"
#include "KivSettings.h"
#include "KivSettingsAccountStore.h"
#include "KivSettingsWindow.h"
#include "KivSignInProgressNote.h"
#include "KivStatusMenuWidgets.h"
#include "KivTrayIcon.h"
#include "string_numbers.h"

namespace {

// The destructor spends this whole time delivering hand-offs, since nothing tells it that the last
// one has arrived.
constexpr qint64 kShutdownDrainMs = 100;
// Spent only when the secret store still has child jobs at shutdown.
constexpr qint64 kSecretStoreDrainMs = 300;

// Takes only the first line, read as UTF-8, and strips white space at both ends, so a password
// that begins or ends with a space cannot be given this way. A file that cannot be opened gives an
// empty string, the same result as an empty first line.
QString readPasswordFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

}  // namespace

KivApplicationController::KivApplicationController(const KivCommandLine& options,
                                                   std::chrono::milliseconds retryInterval,
                                                   QObject* parent)
    : QObject(parent), options_(options), dataRoot_(options.dataRoot) {
    // Comes before the stores below, which are built on this root.
    dataRoot_.ensure();
    secrets_ = std::make_unique<KivSecretStore>();
    // Gets a plain pointer to the secret store, so the destructor releases the passwords before
    // the secrets.
    passwords_ = std::make_unique<KivPasswordStore>(dataRoot_, secrets_.get(),
                                                    KivPasswordStore::loadCipherKey(dataRoot_));
    settings_ = std::make_unique<KivSettingsController>(dataRoot_, *passwords_);
    // The language depends on the stored settings, so it can only be made after them. It is picked
    // once; the lookups handed out later point at this same object.
    language_ = std::make_unique<KivLanguage>(
        KivLanguage::nameForIndex(settings_->getLanguageSettings().lngLanguage));
    accounts_ = std::make_unique<KivSettingsAccountStore>(dataRoot_, *settings_, *passwords_);
    alerts_ = std::make_unique<KivMessageBoxAlertPresenter>();
    // The order is fixed: the windows take references to the session's controllers, and the wiring
    // dereferences objects from both steps.
    makeSession(retryInterval);
    makeWindows();
    wireWindows();
}

KivApplicationController::~KivApplicationController() {
    // The session ends first and the core stops calling us; a hand-off the
    // event thread may still be waiting for on this thread (a contact list
    // being applied) is served before anything it reaches goes away.
    connection_->setHandler(nullptr);
    connection_->disconnect();
    QElapsedTimer drain;
    drain.start();
    // No event loop need be running here: posted events are delivered by hand, and the short sleep
    // gives the event thread time to post more. With 5 ms sleeps this makes about 20 rounds at
    // most.
    while (drain.elapsed() < kShutdownDrainMs) {
        QCoreApplication::sendPostedEvents();
        QThread::msleep(5);
    }
    // The side services hold references to the menu, blog, connection, alerts and main window, so
    // they go first. The directory search points into the contact actions and therefore goes
    // before them.
    sideServices_.reset();
    directorySearch_.reset();
    contactActions_.reset();
    // From the user inward: the window is built on its controller, and the controller shows
    // content owned by the conversations.
    messageWindow_.reset();
    messageWindowController_.reset();
    conversations_.reset();
    // The conversations write into the store's histories.
    dropHistory();
    settingsWindow_.reset();
    aboutWindow_.reset();
    progressNote_.reset();
    loginWindow_.reset();
    // These widgets were given the status menu, the main window and the tray icon, so they go
    // before all three.
    statusWidgets_.reset();
    // The blog outlives the main window, whose mail panel is its view; the pointer is cleared
    // before the panel disappears. The alerts' parent window is cleared below for the same reason.
    blog_->setView(nullptr);
    trayIcon_.reset();
    alerts_->setParentWindow(nullptr);
    mainWindow_.reset();
    // From here on the session goes in roughly the reverse of the order in makeSession, so that
    // each object goes before the ones it was built on. The timers' hooks ask the connection and
    // the contact list, which are still present here.
    birthdayTimers_.reset();
    sessionMonitor_.reset();
    packetProcessor_.reset();
    eventsHandler_.reset();
    eventsContacts_.reset();
    loginController_.reset();
    statusMenu_.reset();
    blog_.reset();
    contacts_.reset();
    signInLink_.reset();
    bridge_.reset();
    connection_.reset();
    alerts_.reset();
    accounts_.reset();
    // Lookups from textLookup hold a bare pointer to this object, so it stays until the windows
    // and controllers that use them are gone.
    language_.reset();
    settings_.reset();
    // A secret-store job still running is held by the desktop's secret
    // library, which answers it later: let such answers arrive (briefly)
    // before the jobs go with the store.
    if (!secrets_->children().isEmpty()) {
        QElapsedTimer wait;
        wait.start();
        // Runs for the full 300 ms, handling events for up to about 10 ms at a time.
        while (wait.elapsed() < kSecretStoreDrainMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    passwords_.reset();
    secrets_.reset();
}

KivAccountStore& KivApplicationController::accounts() {
    return *accounts_;
}

// The returned function captures the language object rather than this controller, so it works for
// as long as language_ lives, and every holder must be gone before the destructor resets it.
KivTextLookup KivApplicationController::textLookup() const {
    const KivLanguage* language = language_.get();
    return [language](uint16_t number) { return language->string(number); };
}

// Builds the session from the connection upward. Several hooks use members that are made further
// down or in makeWindows, such as loginController_, packetProcessor_ and mainWindow_. That works
// because they are dereferenced when the hook runs, so no hook that needs a later member may be
// called during construction.
void KivApplicationController::makeSession(std::chrono::milliseconds retryInterval) {
    KivConnectionServices services;
    services.center = &center_;
    services.alerts = alerts_.get();
    services.text = [this](int number) { return text(number); };
    // Passed as functions rather than values, so the connection gets the current settings at each
    // call. The host configuration below, by contrast, is worked out once.
    services.commonSettings = [this] { return settings_->getCommonSettings(); };
    services.connectionSettings = [this] { return settings_->getConnectionSettings(); };
    connection_ = std::make_unique<KivConnection>(connectionConfig(), std::move(services));
    bridge_ = std::make_unique<KivConnectionBridge>(*connection_);
    signInLink_ = std::make_unique<KivConnectionSignIn>(*connection_);

    contacts_ = std::make_unique<KivContactListController>(
        textLookup(), [this] { return connection_->connected(); });
    contacts_->setOptions(contactListOptions());

    KivPersonalBlogController::Hooks blogHooks;
    blogHooks.openUrlInBrowser = [this](const QString& url) { connection_->openUrlInBrowser(url); };
    blogHooks.playSoundForEvent = [](int) {};
    blogHooks.showNotice = [](int, const QString&, const QString&, const QString&) {};
    blogHooks.popupLetter = [this] { return settings_->getNotificationsSettings().popupLetter; };
    blog_ = std::make_unique<KivPersonalBlogController>(
        personalData_, dataRoot_, KivServiceLinks(serviceHosts()), textLookup(), blogHooks);

    // The status menu and the sign-in controller need each other. The menu is made first and
    // reaches the sign-in controller through these hooks; the sign-in controller reaches the menu
    // through this object's KivSignInPresence methods.
    KivStatusMenuController::Hooks statusHooks;
    statusHooks.storeAccountValue = [this](const QString& account, const QString& key,
                                           const QString& value) {
        accounts_->setAccountValue(account, key, value);
    };
    statusHooks.accounts = [this] {
        // When no account list can be read, the menu gets an empty list rather than a missing
        // value.
        return KivSettings::getAccounts(dataRoot_).value_or(QStringList());
    };
    statusHooks.signIn = [this](const KivSignInMenuItem* item) {
        loginController_->loginWithAccountMenuItemPressed(item);
    };
    statusHooks.showNewAccount = [this](const KivStatusMenuItem* item) {
        showNewAccount();
        // The item is the status the user picked before having an account, remembered for the
        // coming sign-in. A null item just opens the sign-in window; a tag that stands for no
        // status counts as status 1.
        if (item) {
            const int status = KivStatusMenuController::statusForTag(item->tag).value_or(1);
            loginController_->setLastStatus(status, item->title);
        }
    };
    statusHooks.detachContactList = [this] { packetProcessor_->contactsLoaded(false); };
    statusHooks.contactsOffline = [this] { contacts_->makeAllContactsOffline(); };
    statusHooks.applicationName = text(lng::kMainWindowTitle);
    statusMenu_ = std::make_unique<KivStatusMenuController>(*bridge_, personalData_, dataRoot_,
                                                            *alerts_, textLookup(), statusHooks);

    const KivServiceSettings service = settings_->getServiceSettings();
    KivLoginWindowController::Config config;
    config.domains = service.mailDomains();
    config.retryInterval = retryInterval;
    config.registerUrl = KivServiceSettings::httpUrl(service.webHost, "/signup");
    config.forgotPasswordUrl = KivServiceSettings::httpUrl(service.webHost, "/password");
    config.whyUrl = KivServiceSettings::httpUrl(service.webHost, "/help/signin");
    // Passing *this makes the sign-in controller report its progress to goOffline, showConnecting,
    // signedIn and the other presence methods below.
    loginController_ = std::make_unique<KivLoginWindowController>(*signInLink_, *accounts_, *this,
                                                                  *alerts_, textLookup(), config);

    KivContactListEvents::Hooks listHooks;
    // A message goes to its conversation; unless that is in front, the
    // contact also shows the unseen-event picture.
    listHooks.receiveMessage = [this](KivContactViewController& contact,
                                      const KivIncomingMessage& message) {
        // Before the first sign-in there is no registry and the conversation is null. The code
        // then goes on to the picture, so the contact is still marked.
        KivMessageWindowContentController* conversation =
            conversations_ ? conversations_->receiveMessage(contact.data(), message) : nullptr;
        if (conversation && conversationInFront(*conversation)) return;
        // The picture depends on the message's flags and the antispam type in force now. An empty
        // name means there is nothing to animate.
        const QString picture =
            contact.eventPictureForMessage(message.flags, settings_->getAntispamSettings().type);
        if (!picture.isEmpty()) contact.startAnimateOnMessage(picture);
    };
    listHooks.contactAuthorized = [](KivContactViewController&) {};
    eventsContacts_ = std::make_unique<KivContactListEvents>(*contacts_, std::move(listHooks));
    KivEventsHandler::Services events;
    events.requests = &connection_->requests();
    events.showCriticalMessage = [this](const QString& message) {
        connection_->alerts().showCriticalMessage(message);
    };
    // Asked for afresh each time, so changes to the away and antispam settings count without
    // rebuilding the handler.
    events.options = [this] {
        const KivCommonSettings common = settings_->getCommonSettings();
        return KivEventsHandler::Options{common.awayWhenLock, common.awayWhenScreenSaver,
                                         settings_->getAntispamSettings().type};
    };
    events.text = [this](int number) { return text(number); };
    // The main window does not exist yet when this hook is set. It does by the time sign-in
    // starts, which is not before applicationDidFinishLaunching.
    events.newSpam = [this] { mainWindow_->antispamAction().setChecked(true); };
    eventsHandler_ = std::make_unique<KivEventsHandler>(*eventsContacts_, *statusMenu_, *blog_,
                                                        std::move(events));
    // This is the same notification centre that was given to the connection above, which is how
    // its server events reach the handler.
    eventsHandler_->registerServerEvents(center_);
    packetProcessor_ = std::make_unique<KivPacketProcessor>(*eventsHandler_, *bridge_);
    // The handler is a plain function with the processor as its context pointer. The connection
    // does not own the processor, so the handler must be cleared before the processor is
    // destroyed, as the destructor does first.
    connection_->setHandler(&KivPacketProcessor::callback, packetProcessor_.get());
    connect(connection_.get(), &KivConnection::connectWithStatusRequested, this,
            &KivApplicationController::connectWithStatus);

    KivBirthdayTimers::Hooks hooks;
    hooks.options = [this] {
        const KivNotificationsSettings notifications = settings_->getNotificationsSettings();
        return KivBirthdayOptions{notifications.notifyBirthday,
                                  notifications.notifyBirthdayEveryHours,
                                  notifications.notifyBirthdayHours};
    };
    hooks.connected = [this] { return connection_->connected(); };
    hooks.checkForBirthdays = [this] { contacts_->checkForBirthdays(); };
    birthdayTimers_ = std::make_unique<KivBirthdayTimers>(std::move(hooks));
    // The repeat timer depends on the birthday options, so it is refreshed whenever the
    // notification settings change.
    connect(settings_.get(), &KivSettingsController::notificationsSettingsChanged, this,
            [this] { birthdayTimers_->refreshNotifyBirthdaysRepeatTimer(); });
}

// Makes the windows on top of the finished session. The alerts and the blog existed before any
// window and get theirs here.
void KivApplicationController::makeWindows() {
    mainWindow_ = std::make_unique<KivMainWindow>(textLookup());
    alerts_->setParentWindow(mainWindow_.get());
    mainWindow_->setContactModel(&contacts_->model());
    trayIcon_ = std::make_unique<KivTrayIcon>(textLookup());
    statusWidgets_ = std::make_unique<KivStatusMenuWidgets>(*statusMenu_, *mainWindow_, *trayIcon_);
    blog_->setView(&mainWindow_->mailPanel());
    loginWindow_ = std::make_unique<KivLoginWindow>(*loginController_, textLookup());
    progressNote_ =
        std::make_unique<KivSignInProgressNote>(*loginController_, *mainWindow_, textLookup());

    // The plain pointers are borrowed, so contactActions_ must be destroyed before these objects.
    // The own e-mail and nick are functions because personalData_ changes with each sign-in.
    KivContactActions::Services actions;
    actions.connection = connection_.get();
    actions.list = contacts_.get();
    actions.alerts = alerts_.get();
    actions.window = mainWindow_.get();
    actions.root = &dataRoot_;
    actions.text = textLookup();
    actions.ownEmail = [this] { return personalData_.email(); };
    actions.ownNick = [this] { return personalData_.nick(); };
    actions.pictureHost = [this] { return settings_->getServiceSettings().pictureHost; };
    actions.popupStatus = [this] { return settings_->getNotificationsSettings().popupStatus; };
    contactActions_ = std::make_unique<KivContactActions>(std::move(actions));
    connect(contactActions_.get(), &KivContactActions::conversationRequested, this,
            [this](const QString& contactKey, int page) {
                KivContactViewController* contact = contacts_->contactWithEmail(contactKey);
                if (!contact) return;
                openConversation(*contact);
                // openConversation returns nothing and may have done nothing, so the registry and
                // the conversation are checked again. Page 1 passes true to the tab choice, any
                // other page false.
                if (conversations_)
                    if (auto* conversation = conversations_->conversation(contact->data()))
                        conversation->selectTextSmsTab(page == 1);
            });
    connect(contactActions_.get(), &KivContactActions::pageRequested, this,
            [this](int action, const QString& contactKey) {
                // Other page actions are ignored by this handler.
                if (action == ContactHistory) showHistory(contactKey);
            });
    // Comes last because it takes references to objects from both this step and makeSession.
    sideServices_ = std::make_unique<KivSideServices>(
        *settings_, *statusMenu_, *blog_, *connection_, *alerts_, *mainWindow_, textLookup());
}

void KivApplicationController::wireWindows() {
    KivMainWindow& window = *mainWindow_;
    const KivContactsSettings contactsSettings = settings_->getContactsSettings();
    // The stored states are set before the toggled signals are connected, so start-up does not
    // write the settings back or rebuild the list options.
    window.onlineOnlyAction().setChecked(contactsSettings.csOnlineContactsOnly);
    window.sortGroupsAction().setChecked(contactsSettings.csSortByGroups);
    connect(&window.onlineOnlyAction(), &QAction::toggled, this, [this](bool on) {
        // The setting is stored first because contactListOptions reads it back from settings_; the
        // other way round, the list would get the old value. Sorting by groups below follows the
        // same order.
        settings_->setShowOnlineContactsOnly(on);
        contacts_->setOptions(contactListOptions());
    });
    connect(&window.sortGroupsAction(), &QAction::toggled, this, [this](bool on) {
        settings_->sortGroups(on);
        contacts_->setOptions(contactListOptions());
    });
    connect(&window.settingsAction(), &QAction::triggered, this,
            &KivApplicationController::showSettings);
    connect(&window, &KivMainWindow::contactActivated, this, [this](const QModelIndex& index) {
        // The list also has rows of other kinds; activating one of those opens nothing.
        if (index.data(KivContactListModel::KindRole).toString() != u"contact") return;
        const QString email = index.data(KivContactListModel::EmailRole).toString();
        if (KivContactViewController* contact = contacts_->contactWithEmail(email))
            openConversation(*contact);
    });
    connect(contacts_.get(), &KivContactListController::conversationRequested, this,
            [this](const QString& email) {
                if (KivContactViewController* contact = contacts_->contactWithEmail(email))
                    openConversation(*contact);
            });
    connect(connection_.get(), &KivConnection::timersSwitched, this, [this](bool on) {
        // Before the first sign-in there is nothing to switch. A registry made later asks the
        // connection for its state itself.
        if (conversations_) conversations_->setConnected(on);
    });
    // The conversations and, further down, the history windows each listen to this signal. Either
    // may not exist yet; they are given the current message settings when they are made.
    connect(settings_.get(), &KivSettingsController::messagesSettingsChanged, this,
            [this](const KivMessagesSettings& options) {
                if (conversations_) conversations_->setMessagesSettings(options);
            });
    connect(&window.searchAction(), &QAction::triggered, this,
            &KivApplicationController::showDirectorySearch);
    connect(&window.historySearchAction(), &QAction::triggered, this, [this] {
        // Does nothing until an account has signed in, because the history belongs to an account.
        if (historyWindows_) historyWindows_->showSearch();
    });
    connect(settings_.get(), &KivSettingsController::messagesSettingsChanged, this,
            [this](const KivMessagesSettings& options) {
                if (historyWindows_) historyWindows_->setMessagesSettings(options);
            });
    // Runs on any change of the common settings, so the autostart entry is written or removed
    // again even when that option stayed the same.
    connect(settings_.get(), &KivSettingsController::commonSettingsChanged, this,
            [this](const KivCommonSettings& common) { launchOnStartup(common.autoStart); });
    // The settings window's contact and notice pages reach the contact list.
    connect(settings_.get(), &KivSettingsController::contactsSettingsChanged, this,
            [this] { contacts_->setOptions(contactListOptions()); });
    // The list options also take the status pop-up and birthday values from the notification
    // settings, so a change there has to refresh the list as well.
    connect(settings_.get(), &KivSettingsController::notificationsSettingsChanged, this,
            [this] { contacts_->setOptions(contactListOptions()); });
    connect(&window.mailPanel(), &KivMailPanel::mailPressed, this,
            [this] { blog_->buttonCheckMailPressed(); });
    connect(&window.mailPanel(), &KivMailPanel::picturePressed, this,
            [this] { blog_->ownPicturePressed(); });
    connect(trayIcon_.get(), &KivTrayIcon::showWindowRequested, this,
            &KivApplicationController::showMainWindow);
    // Goes through the window's quit action, so both ways of quitting share one path.
    connect(trayIcon_.get(), &KivTrayIcon::quitRequested, &window.quitAction(), &QAction::trigger);
    // A null item means that no particular account was chosen from the menu.
    connect(&window.signInAction(), &QAction::triggered, this,
            [this] { statusMenu_->loginWithAccountMenuItemPressed(nullptr); });
    connect(&window.signOutAction(), &QAction::triggered, this, [this] {
        // A sign-in may still be under way when the user signs out, so it is cancelled before the
        // status goes offline.
        loginController_->buttonCancelPressed();
        statusMenu_->goToOffline();
    });
    connect(&window.aboutAction(), &QAction::triggered, this, &KivApplicationController::showAbout);
    connect(&window.quitAction(), &QAction::triggered, this, [] { QApplication::quit(); });
    connect(&window, &KivMainWindow::closed, this, [this] {
        settings_->setContactListFrame(mainWindow_->frame());
        // With a tray icon the client keeps running and can be shown again from there. Without
        // one, a closed window would leave the user no icon to bring it back, so closing ends the
        // program.
        if (!trayIcon_->available()) QApplication::quit();
    });
}

// Starts from the stored service settings and lets the command line override the server and the
// broker separately: if only a server is given, its host and port are replaced and the stored
// broker is kept.
KivConnectionConfig KivApplicationController::connectionConfig() const {
    KivConnectionConfig config = KivConnectionConfig::fromService(settings_->getServiceSettings());
    if (options_.server.isSet()) {
        config.serverHost = options_.server.host;
        config.serverPort = options_.server.port;
    }
    if (options_.broker.isSet()) {
        config.brokerHost = options_.broker.host;
        config.brokerPort = options_.broker.port;
    }
    return config;
}

// Joins two groups of settings into the one set the list takes. The callers pass the whole set
// again after each change, so a new list option has to be filled in here to have any effect.
KivContactListOptions KivApplicationController::contactListOptions() const {
    const KivContactsSettings contacts = settings_->getContactsSettings();
    const KivNotificationsSettings notifications = settings_->getNotificationsSettings();
    KivContactListOptions options;
    options.onlineContactsOnly = contacts.csOnlineContactsOnly;
    options.sortByGroups = contacts.csSortByGroups;
    options.sortByStatus = contacts.csSortByStatus;
    options.popupStatus = notifications.popupStatus;
    options.birthday = notifications.notifyBirthday;
    options.birthdayConnect = notifications.notifyBirthdayEveryConnect;
    options.birthdayDaysCount = notifications.notifyBirthdayDays;
    return options;
}

// The redirect, photo and webmail entries are put through httpUrl with an empty path, while the
// others are passed on as stored. Signing in to the photo service uses the same address as the
// photos.
KivServiceHosts KivApplicationController::serviceHosts() const {
    const KivServiceSettings service = settings_->getServiceSettings();
    KivServiceHosts hosts;
    hosts.redirect = KivServiceSettings::httpUrl(service.redirectHost, {});
    hosts.social = service.socialHost;
    hosts.blog = service.blogHost;
    hosts.photo = KivServiceSettings::httpUrl(service.photoHost, {});
    hosts.photoLogin = hosts.photo;
    hosts.video = service.videoHost;
    hosts.horoscope = service.horoscopeHost;
    hosts.chat = service.chatDomain;
    hosts.webmail = KivServiceSettings::httpUrl(service.webmailHost, {});
    return hosts;
}

void KivApplicationController::saveScreenshotWhenListed() {
    // The first presence batch comes a few seconds after the list.
    constexpr int kSettleMs = 6000;
    connect(contacts_.get(), &KivContactListController::listLoaded, this, [this] {
        // Passing this object as context drops the pending shot if the controller is destroyed
        // during the wait.
        QTimer::singleShot(kSettleMs, this, [this] {
            const bool saved = mainWindow_->grab().save(options_.screenshot);
            // The result is meant for scripts: success goes to standard output with exit code 0,
            // failure to standard error with exit code 1. Only standard output is flushed, because
            // standard error is not fully buffered.
            std::fprintf(saved ? stdout : stderr,
                         saved ? "kiv: main window saved to %s\n" : "kiv: cannot write %s\n",
                         qPrintable(options_.screenshot));
            std::fflush(stdout);
            QApplication::exit(saved ? 0 : 1);
        });
    });
}

void KivApplicationController::applicationDidFinishLaunching() {
    // Connected before any sign-in starts, so the first loading of the list cannot be missed.
    if (!options_.screenshot.isEmpty()) saveScreenshotWhenListed();
    birthdayTimers_->start();
    sessionMonitor_ = std::make_unique<KivSessionMonitor>();
    eventsHandler_->registerSystemEvents(*sessionMonitor_);
    // Restored before the window is shown, so it does not first appear in one place and then jump.
    // Without a stored frame the window keeps its own default.
    if (const auto frame = settings_->contactListFrame()) mainWindow_->restoreFrame(*frame);
    statusMenu_->changeStatus(9, false);
    blog_->reset();
    trayIcon_->show();
    showMainWindow();
    // A login from the command line takes the place of the last account and signs in with status
    // 1. The return keeps a second sign-in from starting below. If the password file cannot be
    // read, the attempt is made with an empty password.
    if (!options_.login.isEmpty()) {
        loginController_->setEmail(options_.login);
        loginController_->login(options_.login, readPasswordFile(options_.passwordFile), 1, {});
        return;
    }
    statusMenu_->loginWithAccountMenuItemPressed(nullptr);
}

void KivApplicationController::applicationWillTerminate() {
    settings_->setContactListFrame(mainWindow_->frame());
    if (connection_->connected()) connection_->disconnect();
}

bool KivApplicationController::restartApplication(bool updated) {
    const QString application = QCoreApplication::applicationFilePath();
    // Nothing is quit until the launcher has started, so on failure this client simply goes on
    // running. The process id tells the launcher which process is being replaced.
    if (!KivRestart::startLauncher(KivRestart::launcherPath(application), application,
                                   QCoreApplication::applicationPid(), updated))
        return false;
    // Only asks the event loop to end, so the return below is still reached.
    QApplication::quit();
    return true;
}

void KivApplicationController::launchOnStartup(bool launch) {
    KivAutostart autostart;
    if (!launch) {
        autostart.disable();
        return;
    }
    QStringList arguments;
    // The root is written into the entry only if this run was given one. A client started without
    // that option gets an entry with no arguments and picks its default root again at login.
    if (!options_.dataRoot.isEmpty()) arguments << "--data-root" << dataRoot_.root();
    autostart.enable(text(lng::kMainWindowTitle), QCoreApplication::applicationFilePath(),
                     arguments);
}

void KivApplicationController::applicationReopened() {
    if (mainWindow_->isMinimized()) mainWindow_->showNormal();
    // With no waiting events, or when showNextEvent returns false, control falls through to the
    // main window. When it returns true, the main window is not raised over what was just shown.
    if (contacts_->eventsCount() > 0 && contacts_->showNextEvent()) return;
    showMainWindow();
}

void KivApplicationController::connectWithStatus(int status, const QString& title,
                                                 const QString& description) {
    // The sign-in is for the last account, so without one there is nowhere to store the status and
    // nothing happens.
    const QString account = settings_->lastAccount();
    if (account.isEmpty()) return;
    // The status is passed to the sign-in through the stored account values, not as an argument,
    // so these three writes have to come before the call below.
    accounts_->setAccountValue(account, "lastStatus", QString::number(status));
    accounts_->setAccountValue(account, "lastStatusTitle", title);
    accounts_->setAccountValue(account, "statusDescription", description);
    statusMenu_->loginWithAccountMenuItemPressed(nullptr);
}

void KivApplicationController::showMainWindow() {
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void KivApplicationController::showAbout() {
    // Made on first use and then kept; later calls bring the same window forward. The settings
    // window and the directory search work the same way.
    if (!aboutWindow_)
        aboutWindow_ =
            std::make_unique<KivAboutWindow>(textLookup(), kVersion, kBuild, mainWindow_.get());
    aboutWindow_->show();
    aboutWindow_->raise();
}

void KivApplicationController::showSettings() {
    if (!settingsWindow_)
        settingsWindow_ = std::make_unique<KivSettingsWindow>(*settings_, *language_, textLookup(),
                                                              mainWindow_.get());
    settingsWindow_->showWindow();
}

void KivApplicationController::goOffline() {
    statusMenu_->goToOffline();
}

void KivApplicationController::showConnecting() {
    statusMenu_->changeStatus(8, false);
    contacts_->setRegisterredView(KivContactListController::kConnecting);
}

// Clears the contact list's waiting events. The message window and the conversations are left as
// they are.
void KivApplicationController::closeContactWindows() {
    contacts_->removeAllEvents();
}

void KivApplicationController::resetOwnRecord() {
    // Resets the record in place. The status menu and the blog were given this same object, so it
    // must not be replaced by another.
    personalData_.reset();
}

void KivApplicationController::showNewAccount() {
    // Both fields are emptied so that nothing from the previous account shows when the window
    // opens.
    loginController_->setEmail({});
    loginController_->setPassword({});
    loginWindow_->showWindow();
}

// The own record is filled in before the status changes, since other parts read the e-mail from it
// through their hooks. The conversations come last, once the account is in place.
void KivApplicationController::signedIn(const QString& account, int status) {
    blog_->setOwnEmail(account);
    personalData_.setEmail(account);
    personalData_.setStatus(status, QString());
    statusMenu_->changeStatus(status, true);
    makeConversations(account);
}

void KivApplicationController::makeConversations(const QString& account) {
    // The same account signing in again keeps its conversations and open window, and a name that
    // differs only in letter case counts as the same. Another account, or the first sign-in,
    // rebuilds everything below.
    if (!conversations_ || conversations_->account().compare(account, Qt::CaseInsensitive) != 0) {
        // The old window, its controller and the conversations must be gone before makeHistory
        // runs, because that call destroys the store the conversations write into.
        messageWindow_.reset();
        messageWindowController_.reset();
        conversations_.reset();
        makeHistory(account);
        conversations_ = std::make_unique<KivConversationRegistry>(
            dataRoot_, account, *historyStore_, smiles_, *language_,
            settings_->getMessagesSettings(), *connection_);
        // The part before the @ serves as the nick; a name without an @ is used whole.
        conversations_->setUserNick(account.section(u'@', 0, 0));
    }
    // Also needed when the registry is kept, so that it follows the connection after a reconnect.
    conversations_->setConnected(connection_->connected());
}

// Any earlier account's history is dropped first. The index is then built on the new store, and
// the windows on both.
void KivApplicationController::makeHistory(const QString& account) {
    dropHistory();
    historyStore_ = std::make_unique<KivHistoryStore>(dataRoot_, account);
    historyIndex_ = std::make_unique<KivHistorySearchIndex>(*historyStore_);
    historyIndex_->start();
    historyWindows_ = std::make_unique<KivHistoryWindows>(
        *historyStore_, historyIndex_.get(), *language_, smiles_, *alerts_,
        [this](const QString& contactKey) -> const KivContactData* {
            KivContactViewController* contact = contactWithKey(contactKey);
            return contact ? &contact->data() : nullptr;
        });
    historyWindows_->setUserNick(account.section(u'@', 0, 0));
    historyWindows_->setMessagesSettings(settings_->getMessagesSettings());
}

void KivApplicationController::dropHistory() {
    // The windows use the index and the store, and the index reads the store, so the order cannot
    // be changed.
    historyWindows_.reset();
    historyIndex_.reset();
    historyStore_.reset();
}

void KivApplicationController::showHistory(const QString& contactKey) {
    // Without a signed-in account, or for a key that matches no contact, the request is dropped
    // silently.
    if (!historyWindows_) return;
    if (KivContactViewController* contact = contactWithKey(contactKey))
        historyWindows_->showHistory(contact->data());
}

KivContactViewController* KivApplicationController::contactWithKey(const QString& key) const {
    // The @ alone decides: a key of digits is looked up as a phone number.
    return key.contains(u'@') ? contacts_->contactWithEmail(key) : contacts_->contactWithPhone(key);
}

bool KivApplicationController::conversationInFront(
    const KivMessageWindowContentController& conversation) const {
    // All four conditions are needed: a window that is hidden, inactive or showing another contact
    // does not count, so the message still marks its contact. The controller is not tested for
    // null because it is made and destroyed together with the window.
    return messageWindow_ && messageWindow_->isVisible() && messageWindow_->isActiveWindow() &&
           messageWindowController_->content() == &conversation;
}

void KivApplicationController::openConversation(KivContactViewController& contact) {
    KivMessageWindowContentController* conversation =
        conversations_ ? conversations_->conversation(contact.data()) : nullptr;
    // Before the first sign-in there are no conversations, so nothing opens and the contact's
    // picture keeps moving.
    if (!conversation) return;
    // The conversation is about to be seen, so the unseen-event picture started by receiveMessage
    // stops.
    contact.stopAnimateOnMessage();
    // One window serves all the conversations of an account. It is made for the first one opened,
    // and again after an account change has dropped it.
    if (!messageWindow_) {
        messageWindowController_ = std::make_unique<KivMessageWindowController>(true);
        messageWindowController_->setStatusTitle(
            [this](const KivContactData& c) { return c.statusTitle(textLookup()); });
        messageWindow_ = std::make_unique<KivMessageWindow>(*messageWindowController_);
        messageWindow_->setHistoryText(text(lng::kHistoryTitle));
        connect(messageWindow_.get(), &KivMessageWindow::historyRequested, this,
                [this](const KivContactData& contact) {
                    // Looked up when the button is used rather than captured, because the history
                    // windows are replaced with the account.
                    if (historyWindows_) historyWindows_->showHistory(contact);
                });
    }
    // Swaps the shown conversation; the previous one stays in the registry with its content.
    messageWindow_->setContent(*conversation);
    messageWindow_->show();
    messageWindow_->raise();
    messageWindow_->activateWindow();
}

void KivApplicationController::showDirectorySearch() {
    if (!directorySearch_) {
        KivDirectorySearch::Services s;
        s.connection = connection_.get();
        s.alerts = alerts_.get();
        s.center = &center_;
        s.text = textLookup();
        s.settings = settings_.get();
        s.contacts = contacts_.get();
        // Points into the contact actions, so the search has to be destroyed before them.
        s.operations = &contactActions_->operations();
        s.root = dataRoot_;
        s.account = [this] { return personalData_.email(); };
        directorySearch_ = std::make_unique<KivDirectorySearch>(std::move(s));
    }
    directorySearch_->showWindow();
}
