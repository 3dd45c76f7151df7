// The broker lookup when the broker cannot be used: the cache stays empty and
// every lookup asks again.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "broker_script.h"
#include "connection_record.h"
#include "improto.h"

namespace kivtest {
namespace {

// Sends broker lookups to a peer that refuses, stays silent or answers with unusable text, and
// checks what the caller is given. The lookup goes either through dovInit without a host, where
// the result is an object or null, or through dovAskBroker, which also reports a code, a reason
// and the port tried. Host, ports and time limit are settings of the core, not of a connection, so
// they must be set before the lookup and are put back in TearDown. A test sets the ports itself,
// because a scripted broker's port is known once the broker exists.
class BrokerTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(dovSetBrokerHost("127.0.0.1"), DOV_OK); }
    void TearDown() override {
        dovSetBrokerHost(nullptr);
        dovSetBrokerPorts(0, 0);
        dovSetProxyTimeout(0);
        EXPECT_EQ(dovShutdown(), DOV_OK);
    }
    // dovInit without a host; the object's host and port, or "(null)".
    std::string lookUp(int* port) {
        TDovConnection* pcon = dovInit(nullptr, 0, PROXY_TYPE_NONE, nullptr);
        if (pcon == nullptr) return "(null)";
        // The host is copied into a std::string before dovFree, so the result does not depend on
        // the freed object. When dovInit gives null, *port keeps the caller's value.
        std::string host = pcon->host;
        *port = pcon->port;
        EXPECT_EQ(dovFree(pcon), DOV_OK);
        return host;
    }
};

struct HostileCase {
    const char* name;
    std::string answer;
};

class HostileAnswerTest : public BrokerTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileAnswerTest, CountsAsAnEmptyAnswer) {
    ScriptedBroker broker(GetParam().answer);
    // Both ports lead to the same broker, so a count equal to attempt also shows that an unusable
    // answer ends the lookup without a question on the second port.
    dovSetBrokerPorts(broker.port(), broker.port());
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // -1 is a marker: the 0 expected below must have come from the object.
        int port = -1;
        EXPECT_EQ(lookUp(&port), "");
        EXPECT_EQ(port, 0);
        EXPECT_EQ(broker.asked(), attempt);
    }
}

// The limits are missed by one: 65536 is just above the highest port, and 257 characters is one
// more than the 256 the cache test accepts. In the last three cases a valid port follows the last
// colon, so the host text alone must cause the refusal.
INSTANTIATE_TEST_SUITE_P(
    Broker, HostileAnswerTest,
    ::testing::Values(HostileCase{"empty", ""}, HostileCase{"noColon", "10.0.0.1\n"},
                      HostileCase{"noPort", "10.0.0.1:\n"}, HostileCase{"portZero", "10.0.0.1:0"},
                      HostileCase{"portTooBig", "10.0.0.1:65536"},
                      HostileCase{"portNotDecimal", "10.0.0.1:x2041"},
                      HostileCase{"hostTooLong", std::string(257, 'a') + ":2041"},
                      HostileCase{"emptyHost", ":2041"},
                      HostileCase{"lineBreakInHost", "evil\r\nHost: x:2041"},
                      HostileCase{"spaceInHost", "evil host:2041"},
                      HostileCase{"slashInHost", "a/b:2041"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrokerTest, UnreachableBrokerGivesNoObject) {
    dovSetBrokerPorts(refusingPort(), refusingPort());
    int port = 0;
    // A broker that cannot be reached gives null, unlike an unusable answer, which gives an object
    // with an empty host and port 0.
    EXPECT_EQ(lookUp(&port), "(null)");
}

TEST_F(BrokerTest, SilentBrokerIsBoundedByTheTimeLimit) {
    ScriptedBroker broker("", true);
    dovSetBrokerPorts(broker.port(), broker.port());
    dovSetProxyTimeout(1);
    const auto start = std::chrono::steady_clock::now();
    int port = -1;
    EXPECT_EQ(lookUp(&port), "");
    // The limit is 1 second and the bound 5, which leaves room for a slow machine but not for a
    // wait that ignores the limit. steady_clock is not moved by changes to the system time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// dovAskBroker names why the broker could not name a server, and where.
struct FailureCase {
    const char* name;
    const char* brokerHost;
    const char* answer;  // NULL: nothing listens
    int code;
    const char* why;
};

class AskBrokerTest : public BrokerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AskBrokerTest, NamesTheReason) {
    const FailureCase& c = GetParam();
    ASSERT_EQ(dovSetBrokerHost(c.brokerHost), DOV_OK);
    // The optional stays empty when nothing should listen; otherwise the broker lives until the
    // end of the test, past the call that asks it.
    std::optional<ScriptedBroker> broker;
    int brokerPort = refusingPort();
    if (c.answer != nullptr) {
        broker.emplace(c.answer);
        brokerPort = broker->port();
    }
    dovSetBrokerPorts(brokerPort, brokerPort);
    dovSetProxyTimeout(1);
    // The outputs start with values that no case expects, so a failing call must still clear the
    // host, zero the port and fill in the reason.
    char host[64] = "x";
    char why[64] = "x";
    int port = -1;
    int triedPort = -1;
    EXPECT_EQ(dovAskBroker(PROXY_TYPE_NONE, nullptr, host, sizeof host, &port, &triedPort, why,
                           sizeof why),
              c.code);
    EXPECT_STREQ(why, c.why);
    EXPECT_STREQ(host, "");
    EXPECT_EQ(port, 0);
    EXPECT_EQ(triedPort, brokerPort);
}

// Names under .invalid are reserved and do not resolve. The last two cases differ in kind: a line
// without a port is an answer with no address, while an empty answer counts as a failed
// connection.
INSTANTIATE_TEST_SUITE_P(
    Broker, AskBrokerTest,
    ::testing::Values(FailureCase{"refused", "127.0.0.1", nullptr, DOV_CANNOT_CONNECT,
                                  "connection refused"},
                      FailureCase{"nameNotFound", "no-such-broker.invalid", nullptr,
                                  DOV_UNKNOWN_HOST, "name not found"},
                      FailureCase{"answerWithoutServer", "127.0.0.1", "10.0.0.1\n", DOV_NO_ADDRESS,
                                  "the answer names no server"},
                      FailureCase{"emptyAnswer", "127.0.0.1", "", DOV_CANNOT_CONNECT, "no answer"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kivtest
