// Signing in through real proxies, and a server that never answers: the main
// loop keeps running while the handshake waits.
#include <gtest/gtest.h>

#include <QTimer>

#include <unistd.h>

#include "FacadeFixture.h"
#include "KivTestWait.h"
#include "e2e_support.h"
#include "loopback.h"
#include "proxy_servers.h"

namespace {

using namespace std::chrono_literals;

// A test fills proxy_ through useProxy, makes the facade for the port of server_ and signs in, so
// a result of DOV_OK has crossed both. The proxy's log is streamed into the failure message where
// a sign-in is expected to work, since the facade's result alone does not say which hop refused.
class FacadeThroughProxy : public FacadeFixture {
  protected:
    // Overwrites all six settings, including the credentials when auth is false. A test that wants
    // a wrong password therefore has to set connPassword after this call. The tests pass kind 1
    // for SOCKS4, 2 for SOCKS5, 3 for HTTP and 4 for the HTTPS kind.
    void useProxy(int kind, const kivtest::ProxyServer& proxy, bool auth) {
        proxy_.connProxy = kind;
        proxy_.connServer = QString::fromStdString(proxy.host());
        proxy_.connPort = static_cast<quint16>(proxy.port());
        proxy_.connAuth = auth;
        proxy_.connUsername = QString::fromStdString(proxy.credentials().user);
        proxy_.connPassword = QString::fromStdString(proxy.credentials().password);
    }

    // The tunnel requests an HTTP proxy logged.
    static int requestsSeen(const kivtest::ProxyServer& proxy) {
        // One copy of the log is searched throughout, so positions stay valid even if the proxy
        // writes more meanwhile.
        const std::string output = proxy.output();
        int count = 0;
        // Each search resumes one character past the last hit. With hits at 10 and 80 the searches
        // start at 0, 11 and 81, the last finds nothing and the count is 2.
        for (size_t at = output.find("CONNECT 127.0.0.1"); at != std::string::npos;
             at = output.find("CONNECT 127.0.0.1", at + 1))
            ++count;
        return count;
    }

    e2e::DevServer server_;
};

TEST_F(FacadeThroughProxy, HttpConnectWithBasicAuthentication) {
    auto proxy = kivtest::startTinyproxy({"ann", "secret"});
    useProxy(3, *proxy, true);
    makeFacade(server_.port());
    EXPECT_EQ(facade_->getProxyType(), PROXY_TYPE_HTTP);
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK) << proxy->output();
    // The contact list arrives after the handshake, which shows that the tunnel goes on carrying
    // session traffic.
    EXPECT_TRUE(waitForEvent(ZOLM_CS_CONTACT_LIST));
}

TEST_F(FacadeThroughProxy, HttpsKindTunnelsThroughConnect) {
    auto proxy = kivtest::startTinyproxy();
    useProxy(4, *proxy, false);
    makeFacade(server_.port());
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK) << proxy->output();
    // The session really went through the proxy, not around it.
    EXPECT_NE(proxy->output().find("CONNECT"), std::string::npos) << proxy->output();
}

TEST_F(FacadeThroughProxy, WrongProxyPasswordFailsTheSignIn) {
    auto proxy = kivtest::startTinyproxy({"ann", "secret"});
    useProxy(3, *proxy, true);
    // Has to follow useProxy, which has just copied the right password from the proxy.
    proxy_.connPassword = "wrong";
    makeFacade(server_.port());
    EXPECT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_CANNOT_CONNECT);
    EXPECT_EQ(server_.control("who"), "ok");
}

// One facade serves all three sign-ins, so each result depends on the facade reading proxy_ again
// and not on settings kept from its creation.
TEST_F(FacadeThroughProxy, ChangedProxySettingsTakeEffectAtTheNextSignIn) {
    auto proxy = kivtest::startTinyproxy({"ann", "secret"});
    useProxy(3, *proxy, true);
    proxy_.connPassword = "wrong";
    makeFacade(server_.port());
    EXPECT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_CANNOT_CONNECT);
    proxy_.connPassword = "secret";
    EXPECT_EQ(facade_->getProxyUrl(), QString("ann:secret@127.0.0.1:%1").arg(proxy->port()));
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK) << proxy->output();
    facade_->disconnect();
    // Counted after the proxied sign-in has succeeded, so the direct sign-in below is compared
    // with everything the proxy was asked before it.
    const int tunnels = requestsSeen(*proxy);
    proxy_.connProxy = KivProxyNone;
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK);
    EXPECT_EQ(facade_->getProxyType(), PROXY_TYPE_DIRECT);
    // Gives a stray tunnel request time to reach the log; comparing at once could pass before it
    // was written.
    kivtest::processEventsFor(200ms);
    EXPECT_EQ(requestsSeen(*proxy), tunnels);  // the proxy was asked nothing more
}

TEST_F(FacadeThroughProxy, Socks5) {
    auto proxy = kivtest::startDante();
    useProxy(2, *proxy, false);
    makeFacade(server_.port());
    EXPECT_EQ(facade_->getProxyType(), PROXY_TYPE_SOCKS5);
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK) << proxy->output();
    EXPECT_EQ(server_.control("who"), "ok ann@kiv.test");
}

TEST_F(FacadeThroughProxy, Socks5WithUserAndPassword) {
    // The password holds a colon on purpose. Joined as user:password this reads ann:pass:word, and
    // only a split at the first colon gives the right pair back.
    auto proxy = kivtest::startMicrosocks({"ann", "pass:word"});
    useProxy(2, *proxy, true);
    makeFacade(server_.port());
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK) << proxy->output();
    proxy_.connPassword = "wrong";
    makeFacade(server_.port());
    EXPECT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_CANNOT_CONNECT);
}

TEST_F(FacadeThroughProxy, Socks4) {
    auto proxy = kivtest::startDante();
    useProxy(1, *proxy, false);
    makeFacade(server_.port());
    ASSERT_EQ(signIn("ann@kiv.test", "ann-secret"), DOV_OK) << proxy->output();
}

// A server that accepts the connection and then says nothing.
class SilentServer {
  public:
    // The assignment is in the body because port_ is initialised after fd_. In an initialiser list
    // the call would fill port_ first, and its default of 0 would then overwrite the result.
    SilentServer() { fd_ = kivtest::listenOnLoopback(4, &port_); }
    ~SilentServer() {
        if (fd_ >= 0) close(fd_);
    }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(FacadeFixture, MainLoopRunsWhileTheServerIsSilent) {
    SilentServer silent;
    // Port 0 means that listening failed, and the sign-in would then fail for a reason other than
    // silence.
    ASSERT_GT(silent.port(), 0);
    KivConnection& facade = makeFacade(silent.port(), 2);
    int ticksWhileConnecting = 0;
    QTimer ticker;
    ticker.setInterval(20ms);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Ticks count only while the sign-in is pending, so ticks after the result cannot hide a
        // blocked loop.
        if (facade.connecting()) ++ticksWhileConnecting;
    });
    ticker.start();
    std::optional<int> result;
    // DOV_OK here says only that the sign-in has started. The outcome comes later through the
    // callback, and the optional tells "no answer yet" from any result code.
    ASSERT_EQ(facade.connect("ann@kiv.test", "ann-secret", 1, {}, {}, [&](int r) { result = r; }),
              DOV_OK);
    // A second sign-in while the first waits is refused, not queued.
    EXPECT_EQ(facade.connect("ann@kiv.test", "ann-secret", 1), DOV_ALREADY_CONNECTED);
    ASSERT_TRUE(kivtest::waitUntil([&] { return result.has_value(); }, 20s));
    EXPECT_EQ(*result, DOV_CANNOT_CONNECT);
    // Five ticks at 20 ms need about 100 ms of a running loop during the wait.
    EXPECT_GE(ticksWhileConnecting, 5);
    EXPECT_FALSE(facade.connected());
}

TEST_F(FacadeFixture, SignOutWhileWaitingAbandonsTheSignIn) {
    SilentServer silent;
    KivConnection& facade = makeFacade(silent.port(), 1);
    std::optional<int> result;
    bool timersOn = false;
    QObject::connect(&facade, &KivConnection::timersSwitched, [&](bool on) { timersOn = on; });
    ASSERT_EQ(facade.connect("ann@kiv.test", "ann-secret", 1, {}, {}, [&](int r) { result = r; }),
              DOV_OK);
    EXPECT_TRUE(facade.checker().running());
    // Signing out stops the checker at once, but the pending sign-in still answers its callback,
    // with DOV_NOT_CONNECTED. A caller waiting for the result is not left hanging.
    EXPECT_EQ(facade.disconnect(), DOV_OK);
    EXPECT_FALSE(facade.checker().running());
    ASSERT_TRUE(kivtest::waitUntil([&] { return result.has_value(); }, 20s));
    EXPECT_EQ(*result, DOV_NOT_CONNECTED);
    EXPECT_FALSE(facade.connected());
    EXPECT_FALSE(timersOn);
}

TEST_F(FacadeFixture, DestroyedWhileSigningIn) {
    SilentServer silent;
    KivConnection& facade = makeFacade(silent.port(), 1);
    bool called = false;
    ASSERT_EQ(facade.connect("ann@kiv.test", "ann-secret", 1, {}, {}, [&](int) { called = true; }),
              DOV_OK);
    dropFacade();
    // Lets events already queued for the destroyed facade run, so that a late callback would show
    // up in the check below.
    kivtest::processEventsFor(100ms);
    EXPECT_FALSE(called);
}

}  // namespace
