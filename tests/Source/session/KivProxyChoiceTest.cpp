// Proxy settings turned into the core's proxy type and URL.
#include <gtest/gtest.h>

#include "KivProxyChoice.h"

namespace {

// One row: the settings given, and the proxy type and URL expected from them. An empty url is a
// valid result, meaning a direct connection, and is not the same as nullptr.
struct ProxyRow {
    const char* name;
    KivConnectionSettings settings;
    proxy_type_t type;
    const char* url;  // nullptr: refused
};

// User and password are filled in even when auth is false, so rows without auth also show that
// leftover credentials are ignored: proxy(2) gives "anonymous:anonymous", not "ann:pw".
KivConnectionSettings proxy(int kind, bool auth = false, const char* user = "ann",
                            const char* password = "pw") {
    KivConnectionSettings s;
    s.connProxy = kind;
    s.connServer = QStringLiteral("proxy.example.org");
    s.connPort = 3128;
    s.connAuth = auth;
    s.connUsername = QString::fromUtf8(user);
    s.connPassword = QString::fromUtf8(password);
    return s;
}

class ProxyUrls : public ::testing::TestWithParam<ProxyRow> {};

TEST_P(ProxyUrls, GiveTypeAndUrl) {
    const ProxyRow& row = GetParam();
    const KivProxyChoice choice = kivChooseProxy(row.settings);
    EXPECT_EQ(choice.type, row.type);
    // A refused choice keeps the proxy type but has an empty URL, so callers have to ask usable():
    // an empty URL also stands for a direct connection.
    if (row.url == nullptr) {
        EXPECT_FALSE(choice.usable());
        EXPECT_TRUE(choice.url.empty());
    } else {
        EXPECT_TRUE(choice.usable());
        EXPECT_EQ(choice.url, row.url);
    }
}

// The URL has the form user:password@host:port, which decides what is refused. A colon in the
// password is fine, since "ann:a:b" still splits at the first colon into "ann" and "a:b". A user
// "a:nn" would be read as user "a" with password "nn:pw", and an extra "@" blurs where the host
// begins. Without auth the credentials never reach the URL, so "p@ss" does no harm there. An
// unknown kind such as 7 ends up as a direct connection.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ProxyUrls,
    ::testing::Values(
        ProxyRow{"none", proxy(0), PROXY_TYPE_DIRECT, ""},
        ProxyRow{"unknownKind", proxy(7, true), PROXY_TYPE_DIRECT, ""},
        ProxyRow{"socks4", proxy(1), PROXY_TYPE_SOCKS4, "anonymous@proxy.example.org:3128"},
        ProxyRow{"socks4IgnoresAuth", proxy(1, true), PROXY_TYPE_SOCKS4,
                 "anonymous@proxy.example.org:3128"},
        ProxyRow{"socks5", proxy(2), PROXY_TYPE_SOCKS5,
                 "anonymous:anonymous@proxy.example.org:3128"},
        ProxyRow{"socks5Auth", proxy(2, true), PROXY_TYPE_SOCKS5, "ann:pw@proxy.example.org:3128"},
        ProxyRow{"socks5AuthEmptyUser", proxy(2, true, "", ""), PROXY_TYPE_SOCKS5,
                 ":@proxy.example.org:3128"},
        ProxyRow{"http", proxy(3), PROXY_TYPE_HTTP, "proxy.example.org:3128"},
        ProxyRow{"httpAuth", proxy(3, true), PROXY_TYPE_HTTP, "ann:pw@proxy.example.org:3128"},
        ProxyRow{"httpsIsConnect", proxy(4), PROXY_TYPE_HTTP, "proxy.example.org:3128"},
        ProxyRow{"httpsAuth", proxy(4, true), PROXY_TYPE_HTTP, "ann:pw@proxy.example.org:3128"},
        ProxyRow{"passwordWithColon", proxy(3, true, "ann", "a:b"), PROXY_TYPE_HTTP,
                 "ann:a:b@proxy.example.org:3128"},
        ProxyRow{"passwordWithAt", proxy(3, true, "ann", "p@ss"), PROXY_TYPE_HTTP, nullptr},
        ProxyRow{"userWithAt", proxy(2, true, "ann@home", "pw"), PROXY_TYPE_SOCKS5, nullptr},
        ProxyRow{"userWithColon", proxy(2, true, "a:nn", "pw"), PROXY_TYPE_SOCKS5, nullptr},
        ProxyRow{"atIgnoredWithoutAuth", proxy(3, false, "ann", "p@ss"), PROXY_TYPE_HTTP,
                 "proxy.example.org:3128"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reason names the field at fault, so a bad password and a bad user name can be told apart.
TEST(ProxyChoice, RefusalSaysWhy) {
    EXPECT_EQ(kivChooseProxy(proxy(3, true, "ann", "p@ss")).refusal,
              KivSettingsRefusal::ProxyPasswordHoldsAt);
    EXPECT_EQ(kivChooseProxy(proxy(2, true, "a:nn", "pw")).refusal,
              KivSettingsRefusal::ProxyUserHoldsSeparator);
}

}  // namespace
