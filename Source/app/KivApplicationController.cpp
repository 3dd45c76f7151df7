#include "KivApplicationController.h"

#include <QApplication>
#include <QFile>

#include "KivAboutWindow.h"
#include "KivConnectionSignIn.h"
#include "KivLoginWindow.h"
#include "KivMailPanel.h"
#include "KivMainWindow.h"
#include "KivMessageBoxAlertPresenter.h"
#include "KivRestart.h"
#include "KivSettings.h"
#include "KivSettingsAccountStore.h"
#include "KivSettingsWindow.h"
#include "KivSignInProgressText.h"
#include "KivTrayIcon.h"
#include "string_numbers.h"

namespace {

// Status menu tags and the statuses they stand for.
struct FixedStatus {
    int tag;
    int status;
    int title;
};
constexpr FixedStatus kFixedStatuses[] = {
    {1010, 1, lng::kStatusOnline},       {1011, 6, lng::kStatusFreeForChat},
    {1012, 2, lng::kStatusAway},         {1013, 7, lng::kStatusInvisible},
    {1014, 5, lng::kStatusDoNotDisturb}, {1015, 9, lng::kStatusOffline},
};

int statusForTag(int tag) {
    for (const FixedStatus& fixed : kFixedStatuses) {
        if (fixed.tag == tag) return fixed.status;
    }
    return tag;
}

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
    dataRoot_.ensure();
    secrets_ = std::make_unique<KivSecretStore>();
    passwords_ = std::make_unique<KivPasswordStore>(dataRoot_, secrets_.get(),
                                                    KivPasswordStore::loadCipherKey(dataRoot_));
    settings_ = std::make_unique<KivSettingsController>(dataRoot_, *passwords_);
    language_ = std::make_unique<KivLanguage>(
        KivLanguage::nameForIndex(settings_->getLanguageSettings().lngLanguage));
    accounts_ = std::make_unique<KivSettingsAccountStore>(dataRoot_, *settings_, *passwords_);
    alerts_ = std::make_unique<KivMessageBoxAlertPresenter>();
    mainWindow_ = std::make_unique<KivMainWindow>(textLookup());
    alerts_->setParentWindow(mainWindow_.get());
    KivConnectionServices services;
    services.center = &center_;
    services.alerts = alerts_.get();
    services.text = [this](int number) { return text(number); };
    services.commonSettings = [this] { return settings_->getCommonSettings(); };
    services.connectionSettings = [this] { return settings_->getConnectionSettings(); };
    connection_ = std::make_unique<KivConnection>(connectionConfig(), std::move(services));
    signInLink_ = std::make_unique<KivConnectionSignIn>(*connection_);
    trayIcon_ = std::make_unique<KivTrayIcon>(textLookup());

    const KivServiceSettings service = settings_->getServiceSettings();
    KivLoginWindowController::Config config;
    config.domains = service.mailDomains();
    config.retryInterval = retryInterval;
    config.registerUrl = KivServiceSettings::httpUrl(service.webHost, "/signup");
    config.forgotPasswordUrl = KivServiceSettings::httpUrl(service.webHost, "/password");
    config.whyUrl = KivServiceSettings::httpUrl(service.webHost, "/help/signin");
    loginController_ = std::make_unique<KivLoginWindowController>(*signInLink_, *accounts_, *this,
                                                                  *alerts_, textLookup(), config);
    loginWindow_ = std::make_unique<KivLoginWindow>(*loginController_, textLookup());

    KivBirthdayTimers::Hooks hooks;
    hooks.options = [this] { return birthdayOptions(); };
    hooks.connected = [this] { return connection_->connected(); };
    hooks.checkForBirthdays = [] {};
    birthdayTimers_ = std::make_unique<KivBirthdayTimers>(std::move(hooks));

    progressRefresh_.setInterval(500);
    connect(&progressRefresh_, &QTimer::timeout, this, [this] { progressChanged(progress_); });
    wireWindows();
}

KivApplicationController::~KivApplicationController() {
    aboutWindow_.reset();
    settingsWindow_.reset();
    birthdayTimers_.reset();
    loginWindow_.reset();
    loginController_.reset();
    trayIcon_.reset();
    alerts_->setParentWindow(nullptr);
    signInLink_.reset();
    connection_.reset();
    mainWindow_.reset();
    alerts_.reset();
    accounts_.reset();
    language_.reset();
    settings_.reset();
    passwords_.reset();
    secrets_.reset();
}

KivAccountStore& KivApplicationController::accounts() {
    return *accounts_;
}

KivTextLookup KivApplicationController::textLookup() const {
    const KivLanguage* language = language_.get();
    return [language](uint16_t number) { return language->string(number); };
}

void KivApplicationController::wireWindows() {
    KivMainWindow& window = *mainWindow_;
    connect(&window.statusButton(), &KivStatusButton::menuAboutToShow, this,
            [this] { mainWindow_->statusButton().setEntries(statusEntries()); });
    connect(&window.statusButton(), &KivStatusButton::entryPicked, this,
            &KivApplicationController::statusPicked);
    connect(trayIcon_.get(), &KivTrayIcon::menuAboutToShow, this,
            [this] { trayIcon_->setEntries(statusEntries()); });
    connect(trayIcon_.get(), &KivTrayIcon::entryPicked, this,
            &KivApplicationController::statusPicked);
    connect(trayIcon_.get(), &KivTrayIcon::showWindowRequested, this,
            &KivApplicationController::showMainWindow);
    connect(trayIcon_.get(), &KivTrayIcon::quitRequested, &window.quitAction(), &QAction::trigger);
    connect(&window.signInAction(), &QAction::triggered, this,
            [this] { loginController_->loginWithAccountMenuItemPressed(nullptr); });
    connect(&window.signOutAction(), &QAction::triggered, this, [this] { statusPicked(1015, {}); });
    connect(&window.aboutAction(), &QAction::triggered, this, &KivApplicationController::showAbout);
    connect(&window.settingsAction(), &QAction::triggered, this,
            &KivApplicationController::showSettings);
    connect(&window.quitAction(), &QAction::triggered, this, [this] {
        quitting_ = true;
        QApplication::quit();
    });
    connect(&window, &KivMainWindow::closed, this, [this] {
        settings_->setContactListFrame(mainWindow_->frame());
        if (!trayIcon_->available()) QApplication::quit();
    });
    connect(loginController_.get(), &KivLoginWindowController::progressChanged, this,
            &KivApplicationController::progressChanged);
    window.statusButton().setEntries(statusEntries());
    trayIcon_->setEntries(statusEntries());
}

QList<KivStatusMenuEntry> KivApplicationController::statusEntries() const {
    const bool up = connection_->connected();
    QList<KivStatusMenuEntry> entries;
    for (const FixedStatus& fixed : kFixedStatuses) {
        if (fixed.status == 9) entries << KivStatusMenuEntry{};
        entries << KivStatusMenuEntry{fixed.tag, fixed.status, text(fixed.title),
                                      fixed.status != 9 || up};
    }
    return entries;
}

void KivApplicationController::statusPicked(int tag, const QString& title) {
    const int status = statusForTag(tag);
    if (status == 9) {
        loginController_->buttonCancelPressed();
        goOffline();
        return;
    }
    if (connection_->connected()) {
        const QString shownTitle = title.isEmpty() ? connection_->statusTitle(status) : title;
        if (connection_->changeStatus(status, shownTitle) >= 0) {
            showStatus(status, shownTitle);
            accounts_->setAccountValue(loginController_->email(), "lastStatus",
                                       QString::number(status));
            accounts_->setAccountValue(loginController_->email(), "lastStatusTitle", shownTitle);
        }
        return;
    }
    KivSignInMenuItem item;
    item.kind = KivSignInMenuItem::Kind::status;
    item.status = status;
    item.title = title;
    loginController_->loginWithAccountMenuItemPressed(&item);
}

void KivApplicationController::applicationDidFinishLaunching() {
    birthdayTimers_->start();
    if (const auto frame = settings_->contactListFrame()) mainWindow_->restoreFrame(*frame);
    trayIcon_->show();
    showMainWindow();
    if (!options_.login.isEmpty()) {
        loginController_->setEmail(options_.login);
        loginController_->login(options_.login, readPasswordFile(options_.passwordFile), 1, {});
        return;
    }
    loginController_->loginWithAccountMenuItemPressed(nullptr);
}

void KivApplicationController::applicationWillTerminate() {
    settings_->setContactListFrame(mainWindow_->frame());
    if (connection_->connected()) connection_->disconnect();
}

bool KivApplicationController::restartApplication(bool updated) {
    const QString application = QCoreApplication::applicationFilePath();
    if (!KivRestart::startLauncher(KivRestart::launcherPath(application), application,
                                   QCoreApplication::applicationPid(), updated))
        return false;
    quitting_ = true;
    QApplication::quit();
    return true;
}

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

KivBirthdayOptions KivApplicationController::birthdayOptions() const {
    const KivNotificationsSettings notifications = settings_->getNotificationsSettings();
    return {notifications.notifyBirthday, notifications.notifyBirthdayEveryHours,
            notifications.notifyBirthdayHours};
}

void KivApplicationController::showStatus(int status, const QString& title) {
    shownStatus_ = status;
    mainWindow_->statusButton().setStatus(status, title);
    trayIcon_->setStatus(status, title);
}

void KivApplicationController::progressChanged(const KivSignInProgress& progress) {
    progress_ = progress;
    mainWindow_->setConnectionNote(kivSignInProgressText(progress, textLookup()));
    if (progress.state == KivSignInProgress::State::waiting) {
        progressRefresh_.start();
    } else {
        progressRefresh_.stop();
    }
}

void KivApplicationController::showMainWindow() {
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void KivApplicationController::showAbout() {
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
    if (connection_->connected()) connection_->disconnect();
    showStatus(9, text(lng::kStatusOffline));
    mainWindow_->setWindowTitle(text(lng::kMainWindowTitle));
}

void KivApplicationController::showConnecting() {
    showStatus(8, text(lng::kStatusConnecting));
}

void KivApplicationController::closeContactWindows() {}

void KivApplicationController::resetOwnRecord() {
    mainWindow_->mailPanel().setOwn({}, {});
}

void KivApplicationController::showNewAccount() {
    loginController_->setEmail({});
    loginController_->setPassword({});
    loginWindow_->showWindow();
}

void KivApplicationController::signedIn(const QString& account, int status) {
    const int titles[] = {
        0, lng::kStatusOnline,       lng::kStatusAway,        0,
        0, lng::kStatusDoNotDisturb, lng::kStatusFreeForChat, lng::kStatusInvisible};
    const QString title = status >= 0 && status < 8 && titles[status]
                              ? text(titles[status])
                              : loginController_->lastTitle();
    showStatus(status, title);
    mainWindow_->mailPanel().setOwn({}, account);
    mainWindow_->setWindowTitle(account + " — " + text(lng::kMainWindowTitle));
}
