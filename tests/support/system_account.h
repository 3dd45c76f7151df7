// A throw-away system account with a password, for servers that check user
// names and passwords against the system's user database (dante's "username"
// method). Created with useradd and chpasswd, removed with userdel when
// destroyed. Needs root.
#pragma once

#include <string>

namespace kivtest {

class SystemAccount {
  public:
    // Throws std::runtime_error when the account cannot be created.
    explicit SystemAccount(const std::string& password);
    ~SystemAccount();
    SystemAccount(const SystemAccount&) = delete;
    SystemAccount& operator=(const SystemAccount&) = delete;

    const std::string& name() const { return name_; }
    const std::string& password() const { return password_; }

  private:
    std::string name_;
    std::string password_;
};

}  // namespace kivtest
