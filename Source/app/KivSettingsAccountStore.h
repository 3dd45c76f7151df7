// The sign-in's account values: the last account from the shared settings,
// each account's values in its own data file, saved passwords through the
// password store (secret store, else the encrypted form).
#pragma once

#include "KivDataRoot.h"
#include "KivPasswordStore.h"
#include "KivSettingsController.h"
#include "KivSignInServices.h"

class KivSettingsAccountStore : public KivAccountStore {
  public:
    KivSettingsAccountStore(const KivDataRoot& root, KivSettingsController& settings,
                            KivPasswordStore& passwords);

    QString lastAccount() const override { return settings_.lastAccount(); }
    void setLastAccount(const QString& account) override { settings_.setLastAccount(account); }
    QString accountValue(const QString& account, const QString& key) const override;
    void setAccountValue(const QString& account, const QString& key, const QString& value) override;
    void readPassword(const QString& account,
                      std::function<void(const QString& password)> done) override;
    void savePassword(const QString& account, const QString& password) override;
    void removePassword(const QString& account) override;

  private:
    const KivDataRoot& root_;
    KivSettingsController& settings_;
    KivPasswordStore& passwords_;
};
