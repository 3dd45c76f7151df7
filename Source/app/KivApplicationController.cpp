#include "KivApplicationController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "KivCoreSignInLink.h"
#include "KivFileAccountStore.h"
#include "KivLoginWindow.h"
#include "KivMessageBoxAlertPresenter.h"

namespace {

QString languageDirectory() {
    const QString installed =
        QDir(QCoreApplication::applicationDirPath()).filePath("../share/kiv/lng");
    if (QFile::exists(installed + "/russian")) return installed;
    return QStringLiteral(KIV_LANGUAGE_DIR);
}

QString languageFileName(int index) {
    static const char* const kNames[] = {"russian", "english", "ucraine", "uzbek", "kazakh"};
    return index >= 0 && index < 5 ? kNames[index] : QString();
}

QString readPasswordFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

}  // namespace

KivApplicationController::KivApplicationController(const KivCommandLine& options, QObject* parent)
    : QObject(parent), options_(options), dataRoot_(options.dataRoot) {
    dataRoot_.ensure();
    settings_ = std::make_unique<KivFileAccountStore>(dataRoot_);
    loadLanguage();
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
    dovLanguageFree(languageMain_);
    dovLanguageFree(languageDefault_);
}

KivAccountStore& KivApplicationController::sharedSettings() {
    return *settings_;
}

void KivApplicationController::loadLanguage() {
    const QString dir = languageDirectory();
    languageDefault_ = dovLanguageOpenLangFile(QFile::encodeName(dir + "/russian").constData());
    bool ok = false;
    const int index = settings_->globalValue("language/language").toInt(&ok);
    const QString name = languageFileName(ok ? index : 0);
    if (!name.isEmpty() && name != "russian")
        languageMain_ = dovLanguageOpenLangFile(QFile::encodeName(dir + "/" + name).constData());
}

QString KivApplicationController::text(int number) const {
    const auto key = static_cast<uint16_t>(number);
    const char* found = dovLanguageGetString(languageMain_, key);
    if (!found) found = dovLanguageGetString(languageDefault_, key);
    return found ? QString::fromUtf8(found) : QString();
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
