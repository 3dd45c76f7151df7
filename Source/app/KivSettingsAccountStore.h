// Account values in the data files (the global "data.vtq" and each account's
// own "data.vtq") and saved passwords in the desktop's secret store (an
// encrypted file where none runs).
#pragma once

#include "KivDataRoot.h"
#include "KivPasswordStore.h"
#include "KivSecretStore.h"
#include "KivSignInServices.h"

class KivSettingsAccountStore : public KivAccountStore {
  public:
    KivSettingsAccountStore(const KivDataRoot& root, KivSecretStore& secrets);

    QString lastAccount() const override;
    void setLastAccount(const QString& account) override;
    QString accountValue(const QString& account, const QString& key) const override;
    void setAccountValue(const QString& account, const QString& key, const QString& value) override;
    void readPassword(const QString& account,
                      std::function<void(const QString& password)> done) override;
    void savePassword(const QString& account, const QString& password) override;
    void removePassword(const QString& account) override;

  private:
    const KivDataRoot& root_;
    KivPasswordStore passwords_;
};
