// Account values kept in the data files below the data root: "data.vtq" for
// the application, "<account>/data.vtq" for each account.
#pragma once

#include "KivDataRoot.h"
#include "KivSignInServices.h"

// Answers the account store interface for plain string values and keeps no passwords: password()
// gives an empty string whatever the account, and saving or removing one does nothing. Code that
// uses this store must therefore be ready to ask for the password each time.
class KivFileAccountStore : public KivAccountStore {
  public:
    explicit KivFileAccountStore(const KivDataRoot& root) : root_(root) {}

    QString lastAccount() const override;
    void setLastAccount(const QString& account) override;
    QString accountValue(const QString& account, const QString& key) const override;
    void setAccountValue(const QString& account, const QString& key, const QString& value) override;
    QString password(const QString&) const override { return {}; }
    void savePassword(const QString&, const QString&) override {}
    void removePassword(const QString&) override {}

    QString globalValue(const QString& key) const;

  private:
    QString read(const QString& file, const QString& key) const;
    void write(const QString& file, const QString& key, const QString& value);
    QString accountFile(const QString& account) const;

    // Held by reference and not owned, so the root must outlive the store.
    const KivDataRoot& root_;
};
