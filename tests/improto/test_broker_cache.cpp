// A successful broker answer is cached for the whole process (hence its own
// test program): the fallback port, the longest host, then no second question.
#include <gtest/gtest.h>

#include "broker_script.h"
#include "connection_record.h"
#include "improto.h"

namespace kivtest {
namespace {

TEST(BrokerCache, FallbackPortAnswersOnceForTheProcess) {
    const std::string host = std::string(251, 'h') + ".test";
    ScriptedBroker broker(host + ":2041\r\n");
    ASSERT_EQ(dovSetBrokerHost("127.0.0.1"), DOV_OK);
    dovSetBrokerPorts(refusingPort(), broker.port());
    for (int attempt = 0; attempt < 2; ++attempt) {
        TDovConnection* pcon = dovInit(nullptr, 0, PROXY_TYPE_NONE, nullptr);
        ASSERT_NE(pcon, nullptr);
        EXPECT_EQ(pcon->host, host);
        EXPECT_EQ(pcon->port, 2041);
        EXPECT_EQ(dovFree(pcon), DOV_OK);
    }
    EXPECT_EQ(broker.asked(), 1);
    EXPECT_EQ(dovShutdown(), DOV_OK);
}

}  // namespace
}  // namespace kivtest
