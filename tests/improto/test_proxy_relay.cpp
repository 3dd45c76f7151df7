// The proxy record: URL parsing, defaults, direct connections and resolution.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "child_process.h"
#include "proxy_test_util.h"

namespace kivtest {
namespace {

// Makes null comparable as text, since a std::string must not be built from a null pointer. It
// also keeps null apart from "": "user@host" has no password, "user:@host" an empty one.
std::string orNull(const char* text) {
    return text ? text : "<null>";
}

TEST(ProxyRecord, UrlGivesHostPortUserAndPassword) {
    // The default port depends on the type: 80 for HTTP and 1080 for the SOCKS types. User and
    // password are split at the first colon, so "u:p:q@host" gives user u and password p:q.
    const struct {
        proxy_type_t type;
        const char* url;
        const char* host;
        int port;
        const char* user;
        const char* password;
        // The return value of parse_relay: 0 on success and -1 for a bad port, where the host is
        // stored all the same.
        int result;
    } cases[] = {
        {PROXY_TYPE_HTTP, "proxy.lan", "proxy.lan", 80, "<null>", "<null>", 0},
        {PROXY_TYPE_SOCKS4, "proxy.lan", "proxy.lan", 1080, "<null>", "<null>", 0},
        {PROXY_TYPE_SOCKS4a, "proxy.lan", "proxy.lan", 1080, "<null>", "<null>", 0},
        {PROXY_TYPE_SOCKS5, "proxy.lan", "proxy.lan", 1080, "<null>", "<null>", 0},
        {PROXY_TYPE_HTTP, "user:password@host:3128", "host", 3128, "user", "password", 0},
        {PROXY_TYPE_SOCKS5, "user@host", "host", 1080, "user", "<null>", 0},
        {PROXY_TYPE_HTTP, "user:@host", "host", 80, "user", "", 0},
        {PROXY_TYPE_HTTP, "u:p:q@host", "host", 80, "u", "p:q", 0},
        {PROXY_TYPE_HTTP, "host:65535", "host", 65535, "<null>", "<null>", 0},
        {PROXY_TYPE_HTTP, "host:1", "host", 1, "<null>", "<null>", 0},
        // Ports outside 1..65535 or not numbers leave port 0, so connecting fails.
        {PROXY_TYPE_HTTP, "host:0", "host", 0, "<null>", "<null>", -1},
        {PROXY_TYPE_HTTP, "host:65536", "host", 0, "<null>", "<null>", -1},
        {PROXY_TYPE_HTTP, "host:99999999999999999999", "host", 0, "<null>", "<null>", -1},
        {PROXY_TYPE_HTTP, "host:-1", "host", 0, "<null>", "<null>", -1},
        {PROXY_TYPE_HTTP, "host:80x", "host", 0, "<null>", "<null>", -1},
        {PROXY_TYPE_HTTP, "host:", "host", 0, "<null>", "<null>", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ProxyHandle proxy = makeProxy(c.type, c.url);
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(orNull(proxy->relay_host), c.host);
        EXPECT_EQ(proxy->relay_port, c.port);
        EXPECT_EQ(orNull(proxy->relay_user), c.user);
        EXPECT_EQ(orNull(proxy->relay_passwd), c.password);
        EXPECT_EQ(proxy->remotefd, -1);
        EXPECT_EQ(proxy->auth_type, PROXY_AUTH_NONE);

        // proxy_init returns a record even for a bad port, so the parse result is checked by
        // calling parse_relay on a second record made without a URL.
        ProxyHandle again(proxy_init(c.type, nullptr));
        EXPECT_EQ(parse_relay(again.get(), c.url), c.result);
    }
}

TEST(ProxyRecord, TypesAboveSocks5AreRefused) {
    EXPECT_EQ(proxy_init(static_cast<proxy_type_t>(5), "host"), nullptr);
    // A direct connection has no relay, so the URL is not parsed and host and port stay unset.
    ProxyHandle direct(proxy_init(PROXY_TYPE_DIRECT, "ignored@host:1"));
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->relay_host, nullptr);
    EXPECT_EQ(direct->relay_port, 0);
    // Freeing null must be accepted, as with free.
    proxy_free(nullptr);
}

TEST(ProxyRecord, UnknownTypeInTheRecordIsUnsupported) {
    ProxyHandle proxy(proxy_init(PROXY_TYPE_DIRECT, nullptr));
    // The type is changed after creation because proxy_init refuses this value. proxy_connect has
    // to check the type again for itself.
    proxy->proxy_type = static_cast<proxy_type_t>(5);
    EXPECT_EQ(proxy_connect(proxy.get(), "127.0.0.1", 1), PROXY_UNSUPPORTED_PROTOCOL);
}

TEST_F(TunnelTest, DirectConnectionReachesTheDestination) {
    EchoServer echo;
    ProxyHandle proxy(proxy_init(PROXY_TYPE_DIRECT, nullptr));
    ASSERT_EQ(proxy_connect(proxy.get(), "127.0.0.1", echo.port()), PROXY_OK);
    EXPECT_TRUE(tunnelEchoes(proxy.get()));
    EXPECT_EQ(proxy_close(proxy.get()), 0);
    EXPECT_EQ(proxy->remotefd, -1);
    // A second close also succeeds, since the first one has set remotefd to -1. Callers need not
    // track whether a record is still open.
    EXPECT_EQ(proxy_close(proxy.get()), 0);
}

TEST_F(TunnelTest, DirectConnectionFailures) {
    // Nothing listens on this port, so the connection is refused at once instead of running into
    // the time limit.
    const int closedPort = pickFreePort();
    // A host that gives no IPv4 address, including null, "" and "::1", is PROXY_UNKNOWN_HOST. A
    // port outside 1..65535 is PROXY_CANNOT_CONNECT, the same as a refusal.
    const struct {
        const char* name;
        const char* host;
        int port;
        int expected;
    } cases[] = {
        {"refused", "127.0.0.1", closedPort, PROXY_CANNOT_CONNECT},
        {"unresolvable name", "no-such-host.invalid", 80, PROXY_UNKNOWN_HOST},
        {"IPv6 address only", "::1", 80, PROXY_UNKNOWN_HOST},
        {"empty host", "", 80, PROXY_UNKNOWN_HOST},
        {"no host", nullptr, 80, PROXY_UNKNOWN_HOST},
        {"port 0", "127.0.0.1", 0, PROXY_CANNOT_CONNECT},
        {"port 65536", "127.0.0.1", 65536, PROXY_CANNOT_CONNECT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyHandle proxy(proxy_init(PROXY_TYPE_DIRECT, nullptr));
        EXPECT_EQ(proxy_connect(proxy.get(), c.host, c.port), c.expected);
        EXPECT_EQ(proxy->remotefd, -1);
    }
}

TEST_F(TunnelTest, ConnectingGivesUpAtTheTimeLimit) {
    // A listener that never accepts, with the smallest queue: once the queue is
    // full, further connection attempts get no answer at all.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one at bind; getsockname reads it back for the
    // connects below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);

    dovSetConnectTimeout(1);
    // Holds on to the successful connections. Released inside the loop, they would be closed and
    // the queue might not stay full.
    std::vector<ProxyHandle> queued;
    int rc = PROXY_OK;
    // How many connections fit depends on the system, so the loop runs until the first failure,
    // with eight attempts as the upper bound.
    for (int attempt = 0; attempt < 8 && rc == PROXY_OK; ++attempt) {
        queued.emplace_back(proxy_init(PROXY_TYPE_DIRECT, nullptr));
        rc = proxy_connect(queued.back().get(), "127.0.0.1", ntohs(addr.sin_port));
    }
    EXPECT_EQ(rc, PROXY_CANNOT_CONNECT);
    EXPECT_EQ(queued.back()->remotefd, -1);
    close(listener);
}

TEST_F(TunnelTest, ProxyWithABadPortOrNoHostCannotBeReached) {
    EchoServer echo;
    // The bad port leaves relay_port at 0, and a record without a URL has no relay host, which
    // gives the two different results.
    ProxyHandle badPort = makeProxy(PROXY_TYPE_SOCKS5, "127.0.0.1:0");
    EXPECT_EQ(proxy_connect(badPort.get(), "127.0.0.1", echo.port()), PROXY_CANNOT_CONNECT);
    ProxyHandle noUrl(proxy_init(PROXY_TYPE_HTTP, nullptr));
    EXPECT_EQ(proxy_connect(noUrl.get(), "127.0.0.1", echo.port()), PROXY_UNKNOWN_HOST);
    // Neither attempt may fall back to a direct connection to the destination.
    EXPECT_EQ(echo.accepted(), 0);
}

}  // namespace
}  // namespace kivtest
