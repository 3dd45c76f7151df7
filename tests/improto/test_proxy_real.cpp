// Tunnels through real proxy servers started on 127.0.0.1 for each test, to an
// echo server on 127.0.0.1.
#include <gtest/gtest.h>

#include "proxy_servers.h"
#include "proxy_test_util.h"

namespace kivtest {
namespace {

// Each test gets its own echo server as the destination, so the count of accepted connections
// starts from zero.
class RealProxyTest : public TunnelTest {
  protected:
    EchoServer echo;

    // Connects to the echo server through the given proxy. A result of PROXY_OK is not believed
    // until bytes have come back through the tunnel, and any other result must leave no
    // descriptor. The record goes to the caller only if out is given.
    int connectThrough(proxy_type_t type, const std::string& url, ProxyHandle* out = nullptr) {
        ProxyHandle proxy = makeProxy(type, url);
        const int rc = proxy_connect(proxy.get(), "127.0.0.1", echo.port());
        if (rc == PROXY_OK) {
            EXPECT_TRUE(tunnelEchoes(proxy.get()));
        } else {
            EXPECT_EQ(proxy->remotefd, -1);
        }
        if (out) *out = std::move(proxy);
        return rc;
    }
};

// SOCKS4 needs some user id in the URL, since the client gives up without one. The two accepted
// connections at the end show that both tunnels reached the destination.
TEST_F(RealProxyTest, DanteRelaysSocks4WithAUserIdAndSocks5WithoutAuthentication) {
    auto dante = startDante();
    EXPECT_EQ(connectThrough(PROXY_TYPE_SOCKS4, "anyone@" + dante->url()), PROXY_OK)
        << dante->output();
    EXPECT_EQ(connectThrough(PROXY_TYPE_SOCKS5, dante->url()), PROXY_OK) << dante->output();
    EXPECT_EQ(echo.accepted(), 2);
}

TEST_F(RealProxyTest, DanteSocks4WithAnUnresolvableDestinationFailsAfterConnecting) {
    auto dante = startDante();
    // Connects by hand because connectThrough fixes the destination. A SOCKS4 request carries an
    // address, so the client has to resolve the name itself.
    ProxyHandle proxy = makeProxy(PROXY_TYPE_SOCKS4, "anyone@" + dante->url());
    EXPECT_EQ(proxy_connect(proxy.get(), "no-such-host.invalid", echo.port()), PROXY_UNKNOWN_HOST);
    EXPECT_EQ(proxy->remotefd, -1);
}

TEST_F(RealProxyTest, DanteChecksSocks5UserNameAndPasswordOfASystemAccount) {
    auto dante = startDante(true);
    const ProxyCredentials& account = dante->credentials();
    EXPECT_EQ(connectThrough(PROXY_TYPE_SOCKS5, dante->url()), PROXY_OK) << dante->output();
    // The URL is built from parts to swap the password. A wrong password is turned down by the
    // server, while a missing password or user is reported by the client with a code of its own.
    EXPECT_EQ(
        connectThrough(PROXY_TYPE_SOCKS5, account.user + ":wrong@" + proxyUrl("", dante->port())),
        PROXY_AUTH_FAILED);
    EXPECT_EQ(connectThrough(PROXY_TYPE_SOCKS5, account.user + "@" + proxyUrl("", dante->port())),
              PROXY_UNKNOWN_PASSWORD);
    EXPECT_EQ(connectThrough(PROXY_TYPE_SOCKS5, proxyUrl("", dante->port())), PROXY_UNKNOWN_USER);
}

TEST_F(RealProxyTest, MicrosocksChecksSocks5UserNameAndPassword) {
    auto socks = startMicrosocks({"ann", "s3cret"});
    // An unknown user and a wrong password give the same result, because the server's answer is a
    // bare refusal. The last two rows fail before a login is sent.
    const struct {
        const char* credentials;
        int expected;
    } cases[] = {
        {"ann:s3cret@", PROXY_OK},          {"ann:wrong@", PROXY_AUTH_FAILED},
        {"bob:s3cret@", PROXY_AUTH_FAILED}, {"ann@", PROXY_UNKNOWN_PASSWORD},
        {"", PROXY_UNKNOWN_USER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.credentials);
        EXPECT_EQ(connectThrough(PROXY_TYPE_SOCKS5, proxyUrl(c.credentials, socks->port())),
                  c.expected);
    }
}

TEST_F(RealProxyTest, MicrosocksWithoutAuthenticationIgnoresConfiguredCredentials) {
    auto socks = startMicrosocks();
    // The client offers both methods, and this server picks the one without a login, so the
    // credentials stay unused.
    EXPECT_EQ(connectThrough(PROXY_TYPE_SOCKS5, proxyUrl("ann:s3cret@", socks->port())), PROXY_OK);
}

TEST_F(RealProxyTest, TinyproxyOpensAConnectTunnel) {
    auto http = startTinyproxy({}, {echo.port()});
    EXPECT_EQ(connectThrough(PROXY_TYPE_HTTP, http->url()), PROXY_OK) << http->output();
}

TEST_F(RealProxyTest, TinyproxyRefusingTheDestinationPortIsNotATunnel) {
    // Allows one port that is certain to differ from the echo server's: 1, or 2 if the echo server
    // has 1. The refusal comes back as PROXY_CANNOT_AUTH although no login is involved, like the
    // scripted 503.
    auto http = startTinyproxy({}, {echo.port() == 1 ? 2 : 1});
    EXPECT_EQ(connectThrough(PROXY_TYPE_HTTP, http->url()), PROXY_CANNOT_AUTH);
}

TEST_F(RealProxyTest, TinyproxyWithBasicAuthenticationAsksOnceThenAccepts) {
    auto http = startTinyproxy({"ann", "s3cret"});
    ProxyHandle proxy;
    EXPECT_EQ(connectThrough(PROXY_TYPE_HTTP, http->url(), &proxy), PROXY_OK) << http->output();
    // A fresh record has PROXY_AUTH_NONE; the challenge during the first connect switches it to
    // Basic.
    EXPECT_EQ(proxy->auth_type, PROXY_AUTH_BASIC);

    // The record remembers that credentials are needed and sends them at once.
    proxy_close(proxy.get());
    EXPECT_EQ(proxy_connect(proxy.get(), "127.0.0.1", echo.port()), PROXY_OK);
    EXPECT_TRUE(tunnelEchoes(proxy.get()));
}

TEST_F(RealProxyTest, TinyproxyRefusesWrongOrMissingCredentials) {
    auto http = startTinyproxy({"ann", "s3cret"});
    // Wrong credentials can be sent and meet a second 407, which gives PROXY_CANNOT_AUTH. Without
    // a password or user the retry has nothing to send and ends in PROXY_CANNOT_RELAY.
    EXPECT_EQ(connectThrough(PROXY_TYPE_HTTP, proxyUrl("ann:wrong@", http->port())),
              PROXY_CANNOT_AUTH);
    EXPECT_EQ(connectThrough(PROXY_TYPE_HTTP, proxyUrl("ann@", http->port())), PROXY_CANNOT_RELAY);
    EXPECT_EQ(connectThrough(PROXY_TYPE_HTTP, proxyUrl("", http->port())), PROXY_CANNOT_RELAY);
}

}  // namespace
}  // namespace kivtest
