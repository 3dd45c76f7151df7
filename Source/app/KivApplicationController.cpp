#include "KivApplicationController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "KivCoreSignInLink.h"
#include "KivLoginWindow.h"
#include "KivMessageBoxAlertPresenter.h"
#include "KivSettings.h"
#include "KivSettingsAccountStore.h"

namespace {

QString readPasswordFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

}  // namespace

KivApplicationController::KivApplicationController(const KivCommandLine& options, QObject* parent)
    : QObject(parent), options_(options), dataRoot_(options.dataRoot) {
    dataRoot_.ensure();
    bool ok = false;
    const int languageIndex =
        KivSettings::getOnly(dataRoot_, KivSettings::globalFile(), "language/language").toInt(&ok);
    language_ = std::make_unique<KivLanguage>(KivLanguage::nameForIndex(ok ? languageIndex : 0));
    secrets_ = std::make_unique<KivSecretStore>();
    settings_ = std::make_unique<KivSettingsAccountStore>(dataRoot_, *secrets_);
    alerts_ = std::make_unique<KivMessageBoxAlertPresenter>();
    connection_ = std::make_unique<KivCoreSignInLink>(options_.broker, options_.server);
    KivLoginWindowController::Config config;
    loginController_ = std::make_unique<KivLoginWindowController>(
        *connection_, *settings_, *this, *alerts_, [this](int number) { return text(number); },
        config);
    loginWindow_ = std::make_unique<KivLoginWindow>(*loginController_,
                                                    [this](int number) { return text(number); });
}

KivApplicationController::~KivApplicationController() {
    loginWindow_.reset();
    loginController_.reset();
    connection_.reset();
    alerts_.reset();
    settings_.reset();
    secrets_.reset();
    language_.reset();
}

KivAccountStore& KivApplicationController::sharedSettings() {
    return *settings_;
}

QString KivApplicationController::text(int number) const {
    return language_->string(number);
}

void KivApplicationController::applicationDidFinishLaunching() {
    if (!options_.login.isEmpty()) {
        loginController_->setEmail(options_.login);
        loginController_->login(options_.login, readPasswordFile(options_.passwordFile), 1, {});
        loginWindow_->showWindow();
        return;
    }
    loginController_->loginWithAccountMenuItemPressed(nullptr);
}

void KivApplicationController::goOffline() {
    if (connection_->connected()) connection_->disconnect();
}

void KivApplicationController::showConnecting() {}

void KivApplicationController::closeContactWindows() {}

void KivApplicationController::resetOwnRecord() {}

void KivApplicationController::showNewAccount() {
    loginWindow_->showWindow();
}

void KivApplicationController::signedIn(const QString& account, int) {
    qInfo("signed in as %s", qPrintable(account));
}
