// A fake proxy for what no real one produces: a ScriptedPeer run on its own
// thread, with one script per connection it accepts, in order. A script reads
// the client's bytes (kept for the test to check), sends scripted replies, and
// can stall (accept and never answer) or close early. After the last script the
// peer stops listening, so a further connection is refused.
//
//   kivtest::ScriptedProxy proxy({{kivtest::ProxyStep::readUntil("\r\n\r\n"),
//                                  kivtest::ProxyStep::send("HTTP/1.0 503 No\r\n\r\n")}});
//   ... connect the client to 127.0.0.1:proxy.port() ...
//   EXPECT_EQ(proxy.received()[0], "CONNECT host:1 HTTP/1.0\r\n\r\n");
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "scripted_peer.h"

namespace kivtest {

struct ProxyStep {
    enum Kind { ReadUntil, ReadBytes, Send, Stall };
    Kind kind;
    std::string text;  // the terminator to read up to, or the bytes to send
    size_t count = 0;  // for ReadBytes

    static ProxyStep readUntil(std::string terminator) {
        return {ReadUntil, std::move(terminator)};
    }
    static ProxyStep readBytes(size_t count) { return {ReadBytes, "", count}; }
    static ProxyStep send(std::string bytes) { return {Send, std::move(bytes)}; }
    // Keeps the connection open, silent, until the client closes it or the
    // proxy is destroyed.
    static ProxyStep stall() { return {Stall, ""}; }
};

using ProxyScript = std::vector<ProxyStep>;

class ScriptedProxy {
  public:
    explicit ScriptedProxy(std::vector<ProxyScript> connections);
    // For scripts that must name the proxy's own port (a redirect to itself).
    explicit ScriptedProxy(const std::function<std::vector<ProxyScript>(int ownPort)>& scripts);
    ~ScriptedProxy();
    ScriptedProxy(const ScriptedProxy&) = delete;
    ScriptedProxy& operator=(const ScriptedProxy&) = delete;

    int port() const { return peer_.port(); }
    // Waits for every script to end; the bytes read on each connection, and
    // what went wrong (a read that timed out or met the end of the stream).
    const std::vector<std::string>& received();
    const std::vector<std::string>& problems();

  private:
    void serve();
    void finish();

    ScriptedPeer peer_;
    std::vector<ProxyScript> scripts_;
    std::vector<std::string> received_;
    std::vector<std::string> problems_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace kivtest
