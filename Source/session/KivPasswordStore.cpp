/*
 * Keeps each password in one of two places, and the settings key of its slot tells which: a marker
 * for the secret store, or the encrypted text itself. Saving prefers the secret store and falls
 * back to encryption when there is none or it fails; loading follows whatever the key holds.
 * Answers made here without the secret store are deferred to the event loop, so a caller's
 * callback does not run inside its own call. Calls belong on the main thread.
 */
#include "KivPasswordStore.h"

#include "KivMainThread.h"
#include "KivSecretStore.h"
#include "KivSettings.h"

#include <QTimer>

KivPasswordSlot KivPasswordSlot::account(const QString& account) {
    // The "account/" prefix keeps an account that happens to be called "proxy" apart from the
    // proxy's own secret.
    return {KivSettings::accountFile(account), QStringLiteral("password"),
            QStringLiteral("account/") + account};
}

KivPasswordSlot KivPasswordSlot::proxy() {
    return {KivSettings::globalFile(), QStringLiteral("connection/password"),
            QStringLiteral("proxy"), true};
}

KivPasswordCipher::Key KivPasswordStore::loadCipherKey(const KivDataRoot& root) {
    const QStringList file{QStringLiteral("password-key.vtq")};
    KivPasswordCipher::Key key;
    QString phrase = KivSettings::getOnly(root, file, QStringLiteral("passPhrase"));
    QString salt = KivSettings::getOnly(root, file, QStringLiteral("salt"));
    // Each value falls back to its default separately, so the file may give just one of them.
    // Changing either makes passwords encrypted earlier unreadable.
    if (!phrase.isEmpty()) key.passPhrase = phrase;
    if (!salt.isEmpty()) key.salt = salt;
    return key;
}

KivPasswordStore::KivPasswordStore(const KivDataRoot& root, KivSecretStore* secrets,
                                   KivPasswordCipher::Key key, QObject* parent)
    : QObject(parent), root_(root), secrets_(secrets), key_(std::move(key)) {}

void KivPasswordStore::answerLater(std::function<void()> fn) {
    // With this object as context, the timer drops the answer if the store is destroyed first.
    QTimer::singleShot(0, this, std::move(fn));
}

bool KivPasswordStore::storeKey(const KivPasswordSlot& slot, const QString& value) {
    KivSettings settings(root_, slot.file);
    settings.set(slot.key, value);
    return settings.flush();
}

void KivPasswordStore::saveEncrypted(const KivPasswordSlot& slot, const QString& password,
                                     const QString& reason, const SaveDone& done) {
    std::optional<QString> stored = KivPasswordCipher::encrypt(password, key_);
    if (!stored) return done(false, tr("The password could not be encrypted."));
    if (!storeKey(slot, *stored)) return done(false, tr("The settings file could not be written."));
    // On success the second argument is not a failure of the save: it carries the secret store's
    // error that led to the fallback, or is empty.
    done(true, reason);
}

void KivPasswordStore::save(const KivPasswordSlot& slot, const QString& password, SaveDone done) {
    assertMainThread();
    // An empty value in the settings means that no password is saved, so saving an empty one is a
    // removal.
    if (password.isEmpty()) return remove(slot, std::move(done));
    if (secrets_ == nullptr) {
        // Written at once, so that a load that follows finds it; answered later.
        saveEncrypted(slot, password, {}, [this, done](bool ok, const QString& error) {
            answerLater([done, ok, error] { done(ok, error); });
        });
        return;
    }
    QPointer<KivPasswordStore> self(this);
    secrets_->write(slot.secretName, password,
                    [self, slot, password, done](bool ok, const QString& error) {
                        // The store may be gone by the time the secret store answers; then done is
                        // not called.
                        if (self == nullptr) return;
                        if (!ok) return self->saveEncrypted(slot, password, error, done);
                        // The marker is written only after the secret has been stored, so a failed
                        // write does not leave the key pointing at it.
                        if (!self->storeKey(slot, QString::fromLatin1(kInSecretStore)))
                            return done(false, tr("The settings file could not be written."));
                        done(true, {});
                    });
}

void KivPasswordStore::load(const KivPasswordSlot& slot, LoadDone done) {
    assertMainThread();
    QString stored = KivSettings(root_, slot.file).get(slot.key);
    if (stored.isEmpty()) {
        // No password and no error text: this is how a caller tells "nothing saved" from a
        // failure.
        answerLater([done] { done(false, {}, {}); });
        return;
    }
    // A slot that accepts plain text may hold a password typed in by hand. It is answered as it
    // stands and saved again in the current form; the outcome of that save is ignored, because the
    // password is already known.
    if (slot.acceptsPlainText && stored != QLatin1String(kInSecretStore) &&
        !KivPasswordCipher::isEncryptedForm(stored)) {
        answerLater([this, slot, stored, done] {
            save(slot, stored, [](bool, const QString&) {});
            done(true, stored, {});
        });
        return;
    }
    if (stored != QLatin1String(kInSecretStore)) {
        // Decryption, with its slow key derivation, runs in the deferred call, still on the main
        // thread.
        answerLater([this, stored, done] {
            std::optional<QString> password = KivPasswordCipher::decrypt(stored, key_);
            if (password) return done(true, *password, {});
            done(false, {}, tr("The saved password cannot be decrypted."));
        });
        return;
    }
    if (secrets_ == nullptr) {
        answerLater([done] {
            done(false, {}, tr("The saved password is in a secret store that is not used."));
        });
        return;
    }
    QPointer<KivPasswordStore> self(this);
    secrets_->read(slot.secretName,
                   [self, done](bool found, const QString& secret, const QString& error) {
                       if (self != nullptr) done(found, found ? secret : QString(), error);
                   });
}

void KivPasswordStore::remove(const KivPasswordSlot& slot, SaveDone done) {
    assertMainThread();
    // The key is cleared before the secret store is asked, so a load that follows at once finds
    // nothing.
    bool cleared = storeKey(slot, QString());
    QString failure = cleared ? QString() : tr("The settings file could not be written.");
    if (secrets_ == nullptr) {
        answerLater([cleared, failure, done] { done(cleared, failure); });
        return;
    }
    QPointer<KivPasswordStore> self(this);
    // The answer reports only whether the settings were cleared; the secret store's own result
    // does not change it.
    secrets_->remove(slot.secretName, [self, cleared, failure, done](bool, const QString&) {
        if (self != nullptr) done(cleared, failure);
    });
}
