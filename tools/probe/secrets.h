// Where kiv-probe takes the passwords from: a file, the environment or a
// prompt without echo. They are never printed.
#pragma once

#include <optional>
#include <string>

namespace probe {

// --password-file (its first line), else KIV_PASSWORD, else a prompt on the
// terminal. nullopt with the reason in `error` when none can be had.
std::optional<std::string> account_password(const std::string& password_file, std::string& error);

// KIV_PROXY_PASSWORD, or empty.
std::string proxy_password();

}  // namespace probe
