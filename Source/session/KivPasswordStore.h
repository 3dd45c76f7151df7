// Saved account and proxy passwords. They go to the desktop's secret store;
// the settings key then holds only a marker that says so. Where no secret
// store runs, the key holds the encrypted form of KivPasswordCipher instead,
// in the settings file (mode 0600). An empty key means no saved password.
//
// Every answer comes later, on the main thread, and not after the store is
// destroyed.
#pragma once

#include "KivDataRoot.h"
#include "KivPasswordCipher.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class KivSecretStore;

// Where one password lives: the settings file and key that say where it is,
// and its name in the secret store.
struct KivPasswordSlot {
    QStringList file;
    QString key;
    QString secretName;
    // A key text in neither stored form is the password itself (proxy
    // passwords were once kept that way); it is moved to the safe forms.
    bool acceptsPlainText = false;

    // The `password` key of the account's data file.
    static KivPasswordSlot account(const QString& account);
    // The `connection/password` key of the global data file.
    static KivPasswordSlot proxy();
};

class KivPasswordStore : public QObject {
    Q_OBJECT

  public:
    // The key's text when the password is in the secret store.
    static constexpr const char* kInSecretStore = "secret-store";

    // The pass phrase and salt of the encrypted form, from "password-key.vtq"
    // in the data root (keys `passPhrase` and `salt`), else the defaults.
    static KivPasswordCipher::Key loadCipherKey(const KivDataRoot& root);

    // `secrets` null: no secret store is used, only the encrypted form.
    KivPasswordStore(const KivDataRoot& root, KivSecretStore* secrets, KivPasswordCipher::Key key,
                     QObject* parent = nullptr);

    using SaveDone = std::function<void(bool ok, const QString& error)>;
    using LoadDone = std::function<void(bool found, const QString& password, const QString& error)>;

    // Saves `password` (an empty one removes the saved password). `error` is
    // set when the secret store failed and the encrypted form was used, or,
    // with ok false, when nothing could be saved.
    void save(const KivPasswordSlot& slot, const QString& password, SaveDone done);
    // found false: no saved password, or one that cannot be read (`error`
    // says why).
    void load(const KivPasswordSlot& slot, LoadDone done);
    // Clears the key and removes the secret. ok false only when the key could
    // not be cleared; a secret store that does not run holds nothing of ours.
    void remove(const KivPasswordSlot& slot, SaveDone done);

  private:
    bool storeKey(const KivPasswordSlot& slot, const QString& value);
    void saveEncrypted(const KivPasswordSlot& slot, const QString& password, const QString& reason,
                       const SaveDone& done);
    // Runs `fn` later on the main thread, unless the store is gone by then.
    void answerLater(std::function<void()> fn);

    KivDataRoot root_;
    QPointer<KivSecretStore> secrets_;
    KivPasswordCipher::Key key_;
};
