/*
 * Keeps sign-in values in settings files, a shared one at the data root and one per account in a
 * folder named after the escaped account. Each read or write loads the file into a fresh tree, so
 * nothing is cached between calls.
 */
#include "KivFileAccountStore.h"

#include "imsettings.h"

namespace {

struct SettingsTree {
    TSettings* tree = dovSettingsInit();
    ~SettingsTree() { dovSettingsFree(tree); }
};

}  // namespace

QString KivFileAccountStore::read(const QString& file, const QString& key) const {
    if (file.isEmpty()) return {};
    SettingsTree settings;
    dovSettingsRead(settings.tree, file.toUtf8().constData());
    // fromUtf8() copies the text before the tree is freed on return.
    return QString::fromUtf8(dovSettingsGet(settings.tree, key.toUtf8().constData(), ""));
}

void KivFileAccountStore::write(const QString& file, const QString& key, const QString& value) {
    if (file.isEmpty()) return;
    SettingsTree settings;
    // The whole tree is written back, so the file is loaded first to keep its other keys.
    dovSettingsRead(settings.tree, file.toUtf8().constData());
    dovSettingsSet(settings.tree, key.toUtf8().constData(), value.toUtf8().constData());
    dovSettingsWrite(settings.tree, file.toUtf8().constData());
}

// Used for writing, so it prepares the path; accountValue() merely asks for it.
QString KivFileAccountStore::accountFile(const QString& account) const {
    return root_.prepare({KivDataRoot::escapeName(account), "data.vtq"});
}

QString KivFileAccountStore::globalValue(const QString& key) const {
    return read(root_.path({"data.vtq"}), key);
}

QString KivFileAccountStore::lastAccount() const {
    return globalValue("general/last_account");
}

void KivFileAccountStore::setLastAccount(const QString& account) {
    root_.ensure();
    write(root_.path({"data.vtq"}), "general/last_account", account);
}

QString KivFileAccountStore::accountValue(const QString& account, const QString& key) const {
    return read(root_.path({KivDataRoot::escapeName(account), "data.vtq"}), key);
}

void KivFileAccountStore::setAccountValue(const QString& account, const QString& key,
                                          const QString& value) {
    write(accountFile(account), key, value);
}
