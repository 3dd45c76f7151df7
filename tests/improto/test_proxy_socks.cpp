// SOCKS4, SOCKS4a and SOCKS5 against scripted proxies: the exact request bytes,
// refusals, garbled and truncated replies, over-long fields and silence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "echo_server.h"
#include "proxy_test_util.h"
#include "scripted_proxy.h"

namespace kivtest {
namespace {

using Step = ProxyStep;
using namespace std::string_literals;

// The high byte 0x14 is 20 and the low byte 0x66 is 102: 20 * 256 + 102 = 5222. Both bytes are
// printable enough to compare and differ, so a swapped order would show.
constexpr int DEST_PORT = 0x1466;  // 5222
// The port in network order, high byte first. The s suffix used throughout keeps NUL bytes, at
// which a plain literal turned into a string would end.
const std::string PORT_BYTES = "\x14\x66"s;
const std::string UNRESOLVABLE = "no-such-host.invalid";
// Eight bytes, of which the second is the result: 0x5A means granted, and the refusal below uses
// 0x5B.
const std::string SOCKS4_GRANTED = "\x00\x5A\x00\x00\x00\x00\x00\x00"s;
// Version 5 and two methods: 0 for no authentication and 2 for user name and password. The client
// offers both even when no credentials are configured.
const std::string GREETING = "\x05\x02\x00\x02"s;
const std::string NO_AUTH = "\x05\x00"s;
const std::string USERPASS = "\x05\x02"s;
const std::string SOCKS5_OK_V4 = "\x05\x00\x00\x01\x7F\x00\x00\x01\x00\x50"s;

class SocksTunnelTest : public TunnelTest {
  protected:
    // Takes the destination host as a parameter, because whether it resolves decides what the
    // request contains. The port is the same in each test.
    int connectVia(ScriptedProxy& fake, proxy_type_t type, const std::string& credentials,
                   const std::string& host) {
        proxy = makeProxy(type, proxyUrl(credentials, fake.port()));
        return proxy_connect(proxy.get(), host.c_str(), DEST_PORT);
    }
    ProxyHandle proxy;
};

struct SocksCase {
    const char* name;
    proxy_type_t type;
    std::string credentials;
    std::string host;
    // The steps of the single connection a case makes.
    ProxyScript script;
    int expected;
    std::string sent;  // every byte the client sent
};

TEST_F(SocksTunnelTest, ExchangesByteForByte) {
    // Three labels of 63, one of 55, ".invalid" and the three dots between the labels: 189 + 55 +
    // 8 + 3 = 255, the largest length a SOCKS5 request can hold in its one length byte.
    const std::string longName = std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                                 std::string(63, 'c') + "." + std::string(55, 'd') + ".invalid";
    ASSERT_EQ(longName.size(), 255u);
    const std::string socks4aRequest =
        "\x04\x01"s + PORT_BYTES + "\x00\x00\x00\x01"s + "ann\0"s + UNRESOLVABLE + '\0';
    // Address type 3 is a name preceded by its length, here 20, so the request has 5 + 20 + 2 = 27
    // bytes.
    const std::string socks5NameRequest =
        "\x05\x01\x00\x03"s + char(UNRESOLVABLE.size()) + UNRESOLVABLE + PORT_BYTES;
    const std::string socks5AddrRequest = "\x05\x01\x00\x01\x7F\x00\x00\x01"s + PORT_BYTES;
    // The login has its own version byte, 1, and a length before each field. The literals are
    // split because in "\x03ann" the a would be read as another hexadecimal digit of the escape.
    const std::string annLogin = "\x01\x03"s + "ann" + "\x06"s + "s3cret";
    // The readBytes counts must match the client's requests, for example 8 + 4 = 12 for SOCKS4
    // with user ann and 5 + 255 + 2 = 262 for the long name. SOCKS5 sends an address if the
    // destination resolves and otherwise the name, leaving the lookup to the proxy. A reply that
    // breaks off gives PROXY_CLOSED_BY_PEER, while a complete but unusable one gets a code for the
    // stage it belongs to.
    const SocksCase cases[] = {
        {"SOCKS4 sends the resolved address and the user",
         PROXY_TYPE_SOCKS4,
         "ann@",
         "127.0.0.1",
         {Step::readBytes(12), Step::send(SOCKS4_GRANTED)},
         PROXY_OK,
         "\x04\x01"s + PORT_BYTES + "\x7F\x00\x00\x01"s + "ann\0"s},
        {"SOCKS4a sends 0.0.0.1 and the name",
         PROXY_TYPE_SOCKS4a,
         "ann@",
         UNRESOLVABLE,
         {Step::readBytes(socks4aRequest.size()), Step::send(SOCKS4_GRANTED)},
         PROXY_OK,
         socks4aRequest},
        {"SOCKS4 refused",
         PROXY_TYPE_SOCKS4,
         "ann@",
         "127.0.0.1",
         {Step::readBytes(12), Step::send("\x00\x5B\x00\x00\x00\x00\x00\x00"s)},
         PROXY_CANNOT_RELAY,
         "\x04\x01"s + PORT_BYTES + "\x7F\x00\x00\x01"s + "ann\0"s},
        {"SOCKS4 reply cut short",
         PROXY_TYPE_SOCKS4a,
         "ann@",
         "h",
         {Step::readBytes(14), Step::send("\x00\x5A\x00"s)},
         PROXY_CLOSED_BY_PEER,
         "\x04\x01"s + PORT_BYTES + "\x00\x00\x00\x01"s + "ann\0h\0"s},
        {"SOCKS5 without authentication, resolved address",
         PROXY_TYPE_SOCKS5,
         "",
         "127.0.0.1",
         {Step::readBytes(4), Step::send(NO_AUTH), Step::readBytes(10), Step::send(SOCKS5_OK_V4)},
         PROXY_OK,
         GREETING + socks5AddrRequest},
        {"SOCKS5 sends an unresolvable destination by name",
         PROXY_TYPE_SOCKS5,
         "",
         UNRESOLVABLE,
         {Step::readBytes(4), Step::send(NO_AUTH), Step::readBytes(socks5NameRequest.size()),
          Step::send(SOCKS5_OK_V4)},
         PROXY_OK,
         GREETING + socks5NameRequest},
        {"SOCKS5 name of 255 bytes",
         PROXY_TYPE_SOCKS5,
         "",
         longName,
         {Step::readBytes(4), Step::send(NO_AUTH), Step::readBytes(262), Step::send(SOCKS5_OK_V4)},
         PROXY_OK,
         GREETING + "\x05\x01\x00\x03\xFF"s + longName + PORT_BYTES},
        {"SOCKS5 user name and password",
         PROXY_TYPE_SOCKS5,
         "ann:s3cret@",
         "127.0.0.1",
         {Step::readBytes(4), Step::send(USERPASS), Step::readBytes(annLogin.size()),
          Step::send("\x01\x00"s), Step::readBytes(10), Step::send(SOCKS5_OK_V4)},
         PROXY_OK,
         GREETING + annLogin + socks5AddrRequest},
        {"SOCKS5 password rejected",
         PROXY_TYPE_SOCKS5,
         "ann:s3cret@",
         "127.0.0.1",
         {Step::readBytes(4), Step::send(USERPASS), Step::readBytes(annLogin.size()),
          Step::send("\x01\x01"s)},
         PROXY_AUTH_FAILED,
         GREETING + annLogin},
        {"SOCKS5 asks for a password none is configured for",
         PROXY_TYPE_SOCKS5,
         "ann@",
         "127.0.0.1",
         {Step::readBytes(4), Step::send(USERPASS)},
         PROXY_UNKNOWN_PASSWORD,
         GREETING},
        {"SOCKS5 asks for a user none is configured for",
         PROXY_TYPE_SOCKS5,
         "",
         "127.0.0.1",
         {Step::readBytes(4), Step::send(USERPASS)},
         PROXY_UNKNOWN_USER,
         GREETING},
        {"SOCKS5 accepts no method",
         PROXY_TYPE_SOCKS5,
         "",
         "127.0.0.1",
         {Step::readBytes(4), Step::send("\x05\xFF"s)},
         PROXY_UNSUPPORTED_AUTH,
         GREETING},
        {"SOCKS5 picks a method not offered",
         PROXY_TYPE_SOCKS5,
         "",
         "127.0.0.1",
         {Step::readBytes(4), Step::send("\x05\x01"s)},
         PROXY_UNSUPPORTED_AUTH,
         GREETING},
        {"SOCKS5 greeting answered with another version",
         PROXY_TYPE_SOCKS5,
         "",
         "127.0.0.1",
         {Step::readBytes(4), Step::send("\x04\x00"s)},
         PROXY_UNSUPPORTED_AUTH,
         GREETING},
        {"SOCKS5 refuses the connection",
         PROXY_TYPE_SOCKS5,
         "",
         "127.0.0.1",
         {Step::readBytes(4), Step::send(NO_AUTH), Step::readBytes(10),
          Step::send("\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00"s)},
         PROXY_CANNOT_RELAY,
         GREETING + socks5AddrRequest},
        {"SOCKS5 reply with an unknown address type",
         PROXY_TYPE_SOCKS5,
         "",
         "127.0.0.1",
         {Step::readBytes(4), Step::send(NO_AUTH), Step::readBytes(10),
          Step::send("\x05\x00\x00\x07\x00\x00\x00\x00\x00\x00"s)},
         PROXY_CANNOT_RELAY,
         GREETING + socks5AddrRequest},
        {"SOCKS5 reply cut short",
         PROXY_TYPE_SOCKS5,
         "",
         "127.0.0.1",
         {Step::readBytes(4), Step::send(NO_AUTH), Step::readBytes(10),
          Step::send("\x05\x00\x00\x01\x7F"s)},
         PROXY_CLOSED_BY_PEER,
         GREETING + socks5AddrRequest},
        {"SOCKS5 greeting answer cut short",
         PROXY_TYPE_SOCKS5,
         "",
         "127.0.0.1",
         {Step::readBytes(4), Step::send("\x05"s)},
         PROXY_CLOSED_BY_PEER,
         GREETING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedProxy fake({c.script});
        EXPECT_EQ(connectVia(fake, c.type, c.credentials, c.host), c.expected);
        if (c.expected != PROXY_OK) {
            EXPECT_EQ(proxy->remotefd, -1);
        }
        proxy_close(proxy.get());
        // A single entry also shows that the client does not connect again after a refusal.
        EXPECT_EQ(fake.received(), std::vector<std::string>{c.sent});
        EXPECT_EQ(fake.problems(), std::vector<std::string>{});
    }
}

TEST_F(SocksTunnelTest, BoundAddressIsReadExactlyBeforeTheTunnelStarts) {
    // One success reply for each address type: IPv4 with 10 bytes, a name of 255 with 4 + 1 + 255
    // + 2 = 262, and IPv6 with 4 + 16 + 2 = 22. The client must work out the length from the type.
    const std::string replies[] = {
        SOCKS5_OK_V4,
        "\x05\x00\x00\x03\xFF"s + std::string(255, 'n') + "\x00\x50"s,
        "\x05\x00\x00\x04"s + std::string(16, '\x01') + "\x00\x50"s,
    };
    for (const std::string& reply : replies) {
        // The fourth byte is the address type, 1, 3 or 4, which names the failing reply.
        SCOPED_TRACE(static_cast<int>(reply[3]));
        // The tunnel bytes follow the reply in the same send. Reading one byte too many or too few
        // would shift the text received below.
        ScriptedProxy fake({{Step::readBytes(4), Step::send(NO_AUTH), Step::readBytes(10),
                             Step::send(reply + "tunnel"), Step::stall()}});
        ASSERT_EQ(connectVia(fake, PROXY_TYPE_SOCKS5, "", "127.0.0.1"), PROXY_OK);
        EXPECT_EQ(receiveBytes(proxy->remotefd, 6), "tunnel");
        proxy_close(proxy.get());
    }
}

TEST_F(SocksTunnelTest, RequestsThatCannotBeBuiltSendNothing) {
    const std::string name250(250, 'h');
    // The SOCKS4 request buffer holds 256 bytes: a user of 248 needs 8 + 248 + 1 = 257, and a user
    // of 4 with the long name 8 + 5 + 251 = 264. SOCKS5 fields have a one-byte length, so 256 does
    // not fit. Over-long SOCKS5 credentials are refused even before the greeting, when it is not
    // yet known whether the proxy wants them. The scripts here stay empty, as the loop supplies
    // its own.
    const SocksCase cases[] = {
        {"SOCKS4 without a user", PROXY_TYPE_SOCKS4, "", "127.0.0.1", {}, PROXY_UNKNOWN_USER, ""},
        {"SOCKS4a without a user", PROXY_TYPE_SOCKS4a, "", "h", {}, PROXY_UNKNOWN_USER, ""},
        {"SOCKS4 user beyond the request buffer",
         PROXY_TYPE_SOCKS4,
         std::string(248, 'u') + "@",
         "127.0.0.1",
         {},
         PROXY_CANNOT_RELAY,
         ""},
        {"SOCKS4a user and name beyond the request buffer",
         PROXY_TYPE_SOCKS4a,
         std::string(4, 'u') + "@",
         name250,
         {},
         PROXY_CANNOT_RELAY,
         ""},
        {"SOCKS5 name of 256 bytes",
         PROXY_TYPE_SOCKS5,
         "",
         std::string(256, 'h'),
         {},
         PROXY_CANNOT_RELAY,
         ""},
        {"SOCKS5 user of 256 bytes",
         PROXY_TYPE_SOCKS5,
         std::string(256, 'u') + ":p@",
         "127.0.0.1",
         {},
         PROXY_CANNOT_AUTH,
         ""},
        {"SOCKS5 password of 256 bytes",
         PROXY_TYPE_SOCKS5,
         "u:" + std::string(256, 'p') + "@",
         "127.0.0.1",
         {},
         PROXY_CANNOT_AUTH,
         ""},
        {"SOCKS4 unresolvable destination",
         PROXY_TYPE_SOCKS4,
         "ann@",
         UNRESOLVABLE,
         {},
         PROXY_UNKNOWN_HOST,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The proxy is reached, but not one byte is sent to it.
        ScriptedProxy fake({{Step::readBytes(1)}});
        EXPECT_EQ(connectVia(fake, c.type, c.credentials, c.host), c.expected);
        EXPECT_EQ(proxy->remotefd, -1);
        EXPECT_EQ(fake.received(), std::vector<std::string>{""});
    }
}

TEST_F(SocksTunnelTest, Socks4RequestFillingItsBufferExactlyIsSent) {
    // 8 bytes, a user of 4 and a name of 242, each with its NUL: 256 bytes.
    const std::string name(242, 'h');
    // Counterpart of the 257-byte case above: the limit includes the last byte, so a check that
    // refused a full buffer would fail here.
    ScriptedProxy fake({{Step::readBytes(256), Step::send(SOCKS4_GRANTED)}});
    EXPECT_EQ(connectVia(fake, PROXY_TYPE_SOCKS4a, "uuuu@", name), PROXY_OK);
    proxy_close(proxy.get());
    EXPECT_EQ(fake.received()[0].size(), 256u);
}

TEST_F(SocksTunnelTest, CredentialsNeverReachTheDiagnostics) {
    DiagnosticCapture diagnostics;
    // The first pair gets as far as a rejected login; the second has no password and stops once
    // the proxy asks for one. Each takes a different path to an error message.
    for (const char* credentials : {"Zed-user-77:Pw-secret-88@", "Zed-user-77@"}) {
        // The login is 1 + 1 + 11 + 1 + 12 = 26 bytes: version, then user and password, each after
        // its length. Without a password this step gets no data.
        ScriptedProxy fake({{Step::readBytes(4), Step::send(USERPASS), Step::readBytes(26),
                             Step::send("\x01\x01"s)}});
        EXPECT_NE(connectVia(fake, PROXY_TYPE_SOCKS5, credentials, "127.0.0.1"), PROXY_OK);
    }
    // Both messages must be present, which proves that the capture works and that both error paths
    // were taken. The second one ends after the colon, without the user's name.
    EXPECT_TRUE(diagnostics.mentions("Authentication failed.\n"));
    EXPECT_TRUE(diagnostics.mentions("Cannot get password for user: "));
    EXPECT_FALSE(diagnostics.mentions("Zed-user-77"));
    EXPECT_FALSE(diagnostics.mentions("Pw-secret-88"));
}

TEST_F(SocksTunnelTest, SilentProxyHitsTheExchangeTimeLimit) {
    dovSetProxyTimeout(1);
    for (proxy_type_t type : {PROXY_TYPE_SOCKS4, PROXY_TYPE_SOCKS5}) {
        SCOPED_TRACE(type);
        // Silent from the start, so SOCKS4 waits for the answer to its request and SOCKS5 for the
        // answer to its greeting.
        ScriptedProxy fake({{Step::stall()}});
        // The user is there because SOCKS4 would otherwise fail before sending. Running out of
        // time gives PROXY_IO_ERROR, unlike a connection closed early, which gives
        // PROXY_CLOSED_BY_PEER.
        EXPECT_EQ(connectVia(fake, type, "ann@", "127.0.0.1"), PROXY_IO_ERROR);
        EXPECT_EQ(proxy->remotefd, -1);
    }
}

}  // namespace
}  // namespace kivtest
