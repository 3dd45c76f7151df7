// Real proxy servers from Debian's packages for tests. Each is started on
// 127.0.0.1 at a port chosen at run time, with its configuration and output in
// a temporary directory, and stopped when its object is destroyed. Every one
// relays to any destination on 127.0.0.1 (tinyproxy: to the ports given, or
// to any port when none are given).
//
//   kivtest::EchoServer echo;                                  // a destination
//   auto socks = kivtest::startDante();                        // SOCKS4 and SOCKS5
//   auto locked = kivtest::startMicrosocks({"ann", "secret"}); // SOCKS5 user/password
//   auto http = kivtest::startTinyproxy({"ann", "secret"});    // CONNECT, Basic auth
//   ... then tunnel to echo.host():echo.port() through http->host():http->port().
//
// The start functions throw std::runtime_error, with the server's output, when
// the program is missing or does not come up: a test that needs one fails.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "echo_server.h"
#include "system_account.h"

namespace kivtest {

// A user name and password a proxy demands; an empty user means none.
struct ProxyCredentials {
    std::string user;
    std::string password;
};

// A server process with its own temporary directory, stopped when destroyed.
class ProxyServer {
  public:
    // Writes whatever configuration `port` needs into `dir` and returns the
    // command line that starts the server in the foreground on that port.
    using Launch = std::function<std::vector<std::string>(const std::string& dir, int port)>;

    // Starts the server on a free port (trying another when the first is taken
    // meanwhile); throws std::runtime_error when it does not come up.
    ProxyServer(const std::string& name, ProxyCredentials credentials, const Launch& launch,
                std::unique_ptr<SystemAccount> account = nullptr);
    ProxyServer(const ProxyServer&) = delete;
    ProxyServer& operator=(const ProxyServer&) = delete;

    std::string host() const { return "127.0.0.1"; }
    int port() const { return port_; }
    // The credentials clients must give (for dante: those of its system account).
    const ProxyCredentials& credentials() const { return credentials_; }
    // "[user:password@]127.0.0.1:port", the form of a proxy setting.
    std::string url() const;
    // What the server wrote to its output so far (for failure messages).
    std::string output() const;

  private:
    std::unique_ptr<SystemAccount> account_;
    ProxyCredentials credentials_;
    TemporaryDirectory dir_;
    ChildProcess process_;
    int port_ = -1;
};

// dante-server (danted) speaking SOCKS4 and SOCKS5. With `withUser` it demands
// SOCKS5 user name and password of a throw-away system account (needs root).
std::unique_ptr<ProxyServer> startDante(bool withUser = false);

// tinyproxy for HTTP CONNECT, with Basic authentication when a user is given.
// `connectPorts` lists the destination ports it allows (empty: all).
std::unique_ptr<ProxyServer> startTinyproxy(const ProxyCredentials& credentials = {},
                                            const std::vector<int>& connectPorts = {});

// microsocks for SOCKS5, with user name and password when a user is given.
std::unique_ptr<ProxyServer> startMicrosocks(const ProxyCredentials& credentials = {});

}  // namespace kivtest
