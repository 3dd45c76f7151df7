// The core's proxy type and URL made from the user's proxy settings.
// Kinds: 0 none, 1 SOCKS4, 2 SOCKS5, 3 HTTP, 4 HTTPS (an HTTP CONNECT tunnel,
// the only tunnel the core offers for it); anything else is direct.
#pragma once

#include <QString>

#include <string>

#include "KivOptionRecords.h"
#include "KivSettingsController.h"
#include "proxy.h"

struct KivProxyChoice {
    proxy_type_t type = PROXY_TYPE_DIRECT;
    // "[user[:password]@]host:port" in UTF-8; empty for a direct connection.
    std::string url;
    // Why these settings cannot be used (the connection is then not made):
    // credentials that the URL cannot carry.
    KivSettingsRefusal refusal = KivSettingsRefusal::None;

    bool usable() const { return refusal == KivSettingsRefusal::None; }
    bool operator==(const KivProxyChoice&) const = default;
};

KivProxyChoice kivChooseProxy(const KivConnectionSettings& settings);
