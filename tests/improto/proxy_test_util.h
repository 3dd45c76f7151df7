// Helpers shared by the tunnel tests: a proxy record that cleans up after
// itself, and settings restored after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core_settings.h"
#include "diag.h"
#include "echo_server.h"
#include "proxy_tunnel.h"

namespace kivtest {

struct ProxyDeleter {
    void operator()(proxy_t* proxy) const {
        proxy_close(proxy);
        proxy_free(proxy);
    }
};
using ProxyHandle = std::unique_ptr<proxy_t, ProxyDeleter>;

inline ProxyHandle makeProxy(proxy_type_t type, const std::string& url) {
    return ProxyHandle(proxy_init(type, url.c_str()));
}

inline std::string proxyUrl(const std::string& credentials, int port) {
    return credentials + "127.0.0.1:" + std::to_string(port);
}

// Restores the core's time limits, which some tests shorten.
class TunnelTest : public ::testing::Test {
  protected:
    void TearDown() override {
        dovSetConnectTimeout(15);
        dovSetProxyTimeout(30);
    }
};

// Collects every diagnostic line while it lives.
class DiagnosticCapture {
  public:
    DiagnosticCapture() { dovSetDiagnostics(&collect, &collect, this); }
    ~DiagnosticCapture() { dovSetDiagnostics(nullptr, nullptr, nullptr); }
    // True when some line contains `text`.
    bool mentions(const std::string& text) const {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::string> lines;

  private:
    static void collect(void* self, const char* line) {
        static_cast<DiagnosticCapture*>(self)->lines.emplace_back(line);
    }
};

// True when bytes written into the tunnel come back from the echo server.
inline bool tunnelEchoes(const proxy_t* proxy) {
    return roundTrip(proxy->remotefd, "ping through the tunnel") == "ping through the tunnel";
}

}  // namespace kivtest
