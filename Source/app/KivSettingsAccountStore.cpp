#include "KivSettingsAccountStore.h"

#include "KivSettings.h"

KivSettingsAccountStore::KivSettingsAccountStore(const KivDataRoot& root, KivSecretStore& secrets)
    : root_(root), secrets_(secrets) {}

QString KivSettingsAccountStore::secretKey(const QString& account) {
    return "account/" + account;
}

QString KivSettingsAccountStore::lastAccount() const {
    return KivSettings::getOnly(root_, KivSettings::globalFile(), "general/last_account");
}

void KivSettingsAccountStore::setLastAccount(const QString& account) {
    KivSettings settings(root_, KivSettings::globalFile());
    settings.set("general/last_account", account);
    settings.flush();
}

QString KivSettingsAccountStore::accountValue(const QString& account, const QString& key) const {
    return KivSettings::getOnly(root_, KivSettings::accountFile(account), key);
}

void KivSettingsAccountStore::setAccountValue(const QString& account, const QString& key,
                                              const QString& value) {
    KivSettings settings(root_, KivSettings::accountFile(account));
    settings.set(key, value);
    settings.flush();
}

void KivSettingsAccountStore::readPassword(const QString& account,
                                           std::function<void(const QString&)> done) {
    secrets_.read(secretKey(account),
                  [done = std::move(done)](bool found, const QString& secret, const QString&) {
                      done(found ? secret : QString());
                  });
}

void KivSettingsAccountStore::savePassword(const QString& account, const QString& password) {
    secrets_.write(secretKey(account), password, [](bool, const QString& error) {
        if (!error.isEmpty()) qWarning("the password could not be saved: %s", qPrintable(error));
    });
}

void KivSettingsAccountStore::removePassword(const QString& account) {
    secrets_.remove(secretKey(account), [](bool, const QString&) {});
}
