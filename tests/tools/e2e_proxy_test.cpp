// A real SOCKS proxy (dante) between the protocol core and the stand-in
// changes nothing.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "proxy_servers.h"

namespace {

using e2e::Client;
using e2e::DevServer;
using e2e::Event;

// The server and dante are declared outside the loop and outlive the clients, which are freed at
// the end of each round. The second round can therefore sign in the same two accounts without
// logging out a session of the first.
TEST(E2eProxy, MessagesAndReportsThroughDante) {
    DevServer server;
    auto dante = kivtest::startDante();
    for (proxy_type_t type : {PROXY_TYPE_SOCKS5, PROXY_TYPE_SOCKS4}) {
        // Adds the proxy type to every failure message of the round, since both rounds run the
        // same lines.
        SCOPED_TRACE(type == PROXY_TYPE_SOCKS5 ? "socks5" : "socks4");
        // SOCKS4 carries a user id; dante accepts any.
        std::string url = (type == PROXY_TYPE_SOCKS4 ? "anyone@" : "") + dante->url();
        Client ann("127.0.0.1", server.port(), type, url);
        Client bob("127.0.0.1", server.port(), type, url);
        ASSERT_EQ(ann.login("ann@kiv.test", "ann-secret"), DOV_OK) << dante->output();
        ASSERT_EQ(bob.login("bob@kiv.test", "bob-secret"), DOV_OK);
        auto list = ann.waitForMsg(ZOLM_CS_CONTACT_LIST);
        ASSERT_TRUE(list);
        // Bob and Echo, the same two contacts that ann gets without a proxy.
        EXPECT_EQ(list->contacts.size(), 2u);

        int seq = ann.send("bob@kiv.test", "through the proxy", "{\\rtf1 through}", 0xABCDEF);
        auto in = bob.waitForMsg(ZOLM_CS_MESSAGE_ACK);
        ASSERT_TRUE(in);
        EXPECT_EQ(in->text, "through the proxy");
        EXPECT_EQ(in->rtf, "{\\rtf1 through}");
        EXPECT_TRUE(ann.waitFor([&](const Event& e) {
            return e.msg == ZOLM_CS_MESSAGE_STATUS && e.seq == uint32_t(seq) && e.status == 0;
        }));
    }
}

}  // namespace
