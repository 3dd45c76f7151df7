/*
 * Splits the sign-in's account data over two places: values go straight to the account's own
 * settings file, passwords go through the callback-based password store under a slot made from the
 * account name. The class caches nothing and holds its three collaborators by reference, so they
 * must outlive it.
 */
#include "KivSettingsAccountStore.h"

#include "KivSettings.h"

KivSettingsAccountStore::KivSettingsAccountStore(const KivDataRoot& root,
                                                 KivSettingsController& settings,
                                                 KivPasswordStore& passwords)
    : root_(root), settings_(settings), passwords_(passwords) {}

QString KivSettingsAccountStore::accountValue(const QString& account, const QString& key) const {
    return KivSettings::getOnly(root_, KivSettings::accountFile(account), key);
}

void KivSettingsAccountStore::setAccountValue(const QString& account, const QString& key,
                                              const QString& value) {
    // Each value set opens its own settings object and flushes it, so a row of calls repeats the
    // whole cycle.
    KivSettings settings(root_, KivSettings::accountFile(account));
    settings.set(key, value);
    settings.flush();
}

void KivSettingsAccountStore::readPassword(const QString& account,
                                           std::function<void(const QString&)> done) {
    passwords_.load(KivPasswordSlot::account(account),
                    [done = std::move(done)](bool found, const QString& password, const QString&) {
                        // A failed load and a missing password both arrive as an empty string, and
                        // the error text is dropped.
                        done(found ? password : QString());
                    });
}

void KivSettingsAccountStore::savePassword(const QString& account, const QString& password) {
    passwords_.save(KivPasswordSlot::account(account), password, [](bool ok, const QString& error) {
        // A failure is only logged; the caller is not told.
        if (!ok) qWarning("the password could not be saved: %s", qPrintable(error));
    });
}

void KivSettingsAccountStore::removePassword(const QString& account) {
    passwords_.remove(KivPasswordSlot::account(account), [](bool, const QString&) {});
}
