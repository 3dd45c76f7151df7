// HTTP CONNECT against scripted proxies: the answers no real proxy gives on
// demand (redirects, other challenges, garbage, silence) and the exact bytes sent.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "echo_server.h"
#include "proxy_test_util.h"
#include "scripted_proxy.h"

namespace kivtest {
namespace {

using Step = ProxyStep;

// The scripted proxies answer without connecting onwards, so this name only has to appear in the
// request.
const char* const DEST = "dest.example";
constexpr int DEST_PORT = 5222;
// The complete first request, with no further header fields. Tests compare it byte for byte, so a
// change to what the client sends must be repeated here.
const std::string PLAIN_CONNECT = "CONNECT dest.example:5222 HTTP/1.0\r\n\r\n";
// "user:pass" in base64.
const std::string AUTH_CONNECT =
    "CONNECT dest.example:5222 HTTP/1.0\r\nProxy-Authorization: Basic dXNlcjpwYXNz\r\n\r\n";

// Waits for the empty line that ends a request, so the reply is not sent while the client is still
// writing.
Step request() {
    return Step::readUntil("\r\n\r\n");
}
// The script for one connection: read one request, send one reply, and end.
ProxyScript answer(const std::string& reply) {
    return {request(), Step::send(reply)};
}

const std::string OK_REPLY = "HTTP/1.0 200 Connection established\r\nProxy-agent: fake\r\n\r\n";
// The realm matters: a Basic challenge without one is not answered with credentials, as the table
// of challenges below shows.
const std::string BASIC_CHALLENGE =
    "HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
    "realm=\"fake\"\r\n\r\n";

// Keeps the proxy record after the attempt, so that a test can look at its descriptor and relay
// address or connect and close by hand.
class HttpTunnelTest : public TunnelTest {
  protected:
    // The default credentials are the pair encoded in AUTH_CONNECT. Each call puts a new record in
    // place of the last one, so nothing learned from an earlier challenge carries over.
    int connectVia(ScriptedProxy& fake, const std::string& credentials = "user:pass@") {
        proxy = makeProxy(PROXY_TYPE_HTTP, proxyUrl(credentials, fake.port()));
        return proxy_connect(proxy.get(), DEST, DEST_PORT);
    }
    ProxyHandle proxy;
};

TEST_F(HttpTunnelTest, OkOpensTheTunnelWithoutReadingPastTheHeaders) {
    // Headers and tunnel bytes go out in one send. A client that read the reply in large blocks
    // would swallow the start of the tunnel data, and the 18 bytes expected below would not
    // arrive. The stall keeps the connection open meanwhile.
    ScriptedProxy fake({{request(), Step::send(OK_REPLY + "first tunnel bytes"), Step::stall()}});
    ASSERT_EQ(connectVia(fake), PROXY_OK);
    EXPECT_EQ(receiveBytes(proxy->remotefd, 18), "first tunnel bytes");
    proxy_close(proxy.get());
    // Credentials are configured, yet the first request goes without them.
    EXPECT_EQ(fake.received(), std::vector<std::string>{PLAIN_CONNECT});
}

TEST_F(HttpTunnelTest, ChallengeAnswersAndTheirResults) {
    // The status decides which field counts: 407 goes with Proxy-Authenticate and 401 with
    // WWW-Authenticate, so a 401 carrying the proxy's field has no challenge. No challenge gives
    // PROXY_CANNOT_AUTH, a malformed one PROXY_CANNOT_RELAY and another scheme
    // PROXY_UNSUPPORTED_AUTH. A 200 needs its closing empty line before it counts as a tunnel,
    // while a 407 cut short after a complete challenge line is still answered.
    const struct {
        const char* name;
        // One script per connection, in order. The retry with credentials uses a new connection,
        // so those cases need two.
        std::vector<ProxyScript> scripts;
        int expected;
        // One string per connection. A single entry therefore also proves that the client did not
        // try again.
        std::vector<std::string> requests;
    } cases[] = {
        {"Basic challenge, then accepted",
         {answer(BASIC_CHALLENGE), answer(OK_REPLY)},
         PROXY_OK,
         {PLAIN_CONNECT, AUTH_CONNECT}},
        {"401 with a Basic challenge",
         {answer("HTTP/1.1 401 No\r\nWWW-Authenticate: BASIC realm=x\r\n\r\n"), answer(OK_REPLY)},
         PROXY_OK,
         {PLAIN_CONNECT, AUTH_CONNECT}},
        {"second 407 after credentials",
         {answer(BASIC_CHALLENGE), answer(BASIC_CHALLENGE)},
         PROXY_CANNOT_AUTH,
         {PLAIN_CONNECT, AUTH_CONNECT}},
        {"NTLM challenge",
         {answer("HTTP/1.1 407 Auth\r\nProxy-Authenticate: NTLM\r\n\r\n")},
         PROXY_UNSUPPORTED_AUTH,
         {PLAIN_CONNECT}},
        {"Basic without a realm",
         {answer("HTTP/1.1 407 Auth\r\nProxy-Authenticate: Basic\r\n\r\n")},
         PROXY_CANNOT_RELAY,
         {PLAIN_CONNECT}},
        {"challenge field without a scheme",
         {answer("HTTP/1.1 407 Auth\r\nProxy-Authenticate:\r\n\r\n")},
         PROXY_CANNOT_RELAY,
         {PLAIN_CONNECT}},
        {"407 without a challenge",
         {answer("HTTP/1.1 407 Auth\r\nContent-Length: 0\r\n\r\n")},
         PROXY_CANNOT_AUTH,
         {PLAIN_CONNECT}},
        {"401 challenge under the proxy's field name",
         {answer("HTTP/1.1 401 Auth\r\nProxy-Authenticate: Basic realm=x\r\n\r\n")},
         PROXY_CANNOT_AUTH,
         {PLAIN_CONNECT}},
        {"503",
         {answer("HTTP/1.1 503 Service Unavailable\r\n\r\n")},
         PROXY_CANNOT_AUTH,
         {PLAIN_CONNECT}},
        {"status line without a space",
         {answer("garbage\r\n\r\n")},
         PROXY_CANNOT_RELAY,
         {PLAIN_CONNECT}},
        {"closed without an answer", {{request()}}, PROXY_CANNOT_RELAY, {PLAIN_CONNECT}},
        {"200 cut short before the blank line",
         {answer("HTTP/1.0 200 OK\r\nProxy-agent: fake\r\n")},
         PROXY_CANNOT_AUTH,
         {PLAIN_CONNECT}},
        {"challenge cut short still retries",
         {answer("HTTP/1.0 407 Auth\r\nProxy-Authenticate: Basic realm=x\r\n"), answer(OK_REPLY)},
         PROXY_OK,
         {PLAIN_CONNECT, AUTH_CONNECT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedProxy fake(c.scripts);
        EXPECT_EQ(connectVia(fake), c.expected);
        if (c.expected != PROXY_OK) {
            EXPECT_EQ(proxy->remotefd, -1);
        }
        // Runs after failures too, where remotefd is already -1.
        proxy_close(proxy.get());
        EXPECT_EQ(fake.received(), c.requests);
    }
}

TEST_F(HttpTunnelTest, CredentialsThatCannotBeSentEndTheRetry) {
    // "user@" has a name but no password and "" has neither, so no Proxy-Authorization line can be
    // built once the challenge asks for it.
    for (const char* credentials : {"user@", ""}) {
        SCOPED_TRACE(credentials);
        // The second script waits for a request that does not come, which lets the test tell a
        // connection without data from no connection.
        ScriptedProxy fake({answer(BASIC_CHALLENGE), {request()}});
        EXPECT_EQ(connectVia(fake, credentials), PROXY_CANNOT_RELAY);
        // The second connection is made, but nothing is sent on it.
        EXPECT_EQ(fake.received(), (std::vector<std::string>{PLAIN_CONNECT, ""}));
    }
}

TEST_F(HttpTunnelTest, RedirectMovesToTheProxyInTheLocation) {
    // Each form is a format string with exactly one %d for the port. Together they cover a URL
    // with and without a path and a field name in capitals.
    const char* const forms[] = {
        "Location: http://127.0.0.1:%d/\r\n",
        "Location: http://127.0.0.1:%d\r\n",  // no trailing "/"
        "LOCATION: http://127.0.0.1:%d/some/path?q=1\r\n",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        // Started before the first proxy, because its port has to be written into the redirect.
        ScriptedProxy target({answer(OK_REPLY)});
        char location[128];
        const int length = snprintf(location, sizeof location, form, target.port());
        ASSERT_TRUE(length > 0 && length < static_cast<int>(sizeof location));
        // Another field comes before Location, so the client has to search the header rather than
        // take its first line.
        ScriptedProxy first(
            {answer(std::string("HTTP/1.0 302 Found\r\nX-Other: 1\r\n") + location + "\r\n")});
        ASSERT_EQ(connectVia(first), PROXY_OK);
        // Following a redirect overwrites the relay address in the record, so a later connect with
        // it would start at the new proxy.
        EXPECT_STREQ(proxy->relay_host, "127.0.0.1");
        EXPECT_EQ(proxy->relay_port, target.port());
        proxy_close(proxy.get());
        EXPECT_EQ(first.received(), std::vector<std::string>{PLAIN_CONNECT});
        EXPECT_EQ(target.received(), std::vector<std::string>{PLAIN_CONNECT});
    }
}

TEST_F(HttpTunnelTest, RedirectLocations) {
    // Names under .invalid do not resolve. PROXY_UNKNOWN_HOST therefore shows that the location
    // was accepted and tried, while PROXY_CANNOT_RELAY shows that it was rejected and the old
    // relay address kept.
    const struct {
        const char* location;
        int expected;
        const char* host;
        // 0 means that the port must still be that of the first proxy. A location without a port
        // gives 80.
        int port;
    } cases[] = {
        {"http://no-such-proxy.invalid/", PROXY_UNKNOWN_HOST, "no-such-proxy.invalid", 80},
        {"http://no-such-proxy.invalid", PROXY_UNKNOWN_HOST, "no-such-proxy.invalid", 80},
        {"http://no-such-proxy.invalid:8080/x", PROXY_UNKNOWN_HOST, "no-such-proxy.invalid", 8080},
        {"http://no-such-proxy.invalid:0/", PROXY_CANNOT_RELAY, "127.0.0.1", 0},
        {"http://no-such-proxy.invalid:65536/", PROXY_CANNOT_RELAY, "127.0.0.1", 0},
        {"http://no-such-proxy.invalid:80x/", PROXY_CANNOT_RELAY, "127.0.0.1", 0},
        {"http://no-such-proxy.invalid:/", PROXY_CANNOT_RELAY, "127.0.0.1", 0},
        {"http:///path", PROXY_CANNOT_RELAY, "127.0.0.1", 0},
        {"no-slashes", PROXY_CANNOT_RELAY, "127.0.0.1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        ScriptedProxy fake(
            {answer(std::string("HTTP/1.0 302 Found\r\nLocation: ") + c.location + "\r\n\r\n")});
        EXPECT_EQ(connectVia(fake), c.expected);
        EXPECT_STREQ(proxy->relay_host, c.host);
        EXPECT_EQ(proxy->relay_port, c.port ? c.port : fake.port());
    }
}

TEST_F(HttpTunnelTest, RedirectLoopEndsAfterFiveRedirects) {
    // Every answer sends the client back to the same fake proxy.
    ScriptedProxy loop([](int ownPort) {
        const std::string redirect =
            "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(ownPort) +
            "/\r\n\r\n";
        // Six redirects are on offer, but only five are followed; the sixth answer ends the
        // attempt.
        return std::vector<ProxyScript>(6, answer(redirect));
    });
    EXPECT_EQ(connectVia(loop), PROXY_CANNOT_RELAY);
    EXPECT_EQ(proxy->remotefd, -1);
    // The first request and five redirected ones; a seventh would be refused.
    EXPECT_EQ(loop.received(), std::vector<std::string>(6, PLAIN_CONNECT));
}

TEST_F(HttpTunnelTest, CredentialsNeverReachTheDiagnostics) {
    // Created before the connection, so that messages written while connecting are caught.
    DiagnosticCapture diagnostics;
    ScriptedProxy fake({answer(BASIC_CHALLENGE), answer(BASIC_CHALLENGE)});
    EXPECT_EQ(connectVia(fake, "Zed-user-77:Pw-secret-88@"), PROXY_CANNOT_AUTH);
    // This message must appear; otherwise an empty capture would let the three checks below pass
    // without proving anything.
    EXPECT_TRUE(diagnostics.mentions("Authentication failed.\n"));
    EXPECT_FALSE(diagnostics.mentions("Zed-user-77"));
    EXPECT_FALSE(diagnostics.mentions("Pw-secret-88"));
    EXPECT_FALSE(diagnostics.mentions("WmVkLXVzZXItNzc6UHctc2VjcmV0LTg4"));  // both in base64
}

TEST_F(HttpTunnelTest, SilentProxyHitsTheExchangeTimeLimit) {
    // Set before connecting. The proxy then stays silent with the connection open, so only this
    // limit can end the wait.
    dovSetProxyTimeout(1);
    ScriptedProxy fake({{request(), Step::stall()}});
    EXPECT_EQ(connectVia(fake), PROXY_CANNOT_RELAY);
    EXPECT_EQ(fake.received(), std::vector<std::string>{PLAIN_CONNECT});
}

TEST_F(HttpTunnelTest, LineBreaksAndOverlongRequestsAreRefusedBeforeSending) {
    const std::string longHost(5000, 'h');
    // A line break in the host would start a header line of its own, as "X-Injected: 1" would
    // here. Bad credentials are refused just as early, although the first request would not have
    // carried them.
    const struct {
        const char* name;
        std::string host;
        std::string credentials;
    } cases[] = {
        {"CR LF in the host", "dest.example\r\nX-Injected: 1", ""},
        {"LF in the host", "dest.example\nX", ""},
        {"CR in the user", "dest.example", "us\rer:pass@"},
        {"LF in the password", "dest.example", "user:pa\nss@"},
        {"host too long for the request", longHost, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedProxy fake({{request()}});
        // Uses its own record instead of connectVia, which fixes the destination host that these
        // cases vary.
        ProxyHandle p = makeProxy(PROXY_TYPE_HTTP, proxyUrl(c.credentials, fake.port()));
        EXPECT_EQ(proxy_connect(p.get(), c.host.c_str(), DEST_PORT), PROXY_CANNOT_RELAY);
        EXPECT_EQ(p->remotefd, -1);
        // One empty entry means that the connection was made but no byte was sent on it.
        EXPECT_EQ(fake.received(), std::vector<std::string>{""});
    }
}

}  // namespace
}  // namespace kivtest
