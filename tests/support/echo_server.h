// A TCP echo server on 127.0.0.1 with a port chosen at run time: every byte a
// client sends comes straight back. Serves any number of clients at once until
// it is destroyed. The usual destination for tunnels opened through a proxy.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kivtest {

class EchoServer {
  public:
    EchoServer();
    ~EchoServer();
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;

    std::string host() const { return "127.0.0.1"; }
    int port() const { return port_; }
    // Connections accepted so far.
    int accepted() const { return accepted_; }

  private:
    void acceptLoop();
    void echo(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    std::vector<int> clients_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

// Reads `count` bytes from fd within timeoutMs; what came (shorter on a
// time-out or the end of the stream).
std::string receiveBytes(int fd, size_t count, int timeoutMs = 5000);

// Sends `text` on fd and reads the same number of bytes back within timeoutMs;
// what came back (shorter on a time-out or the end of the stream).
std::string roundTrip(int fd, const std::string& text, int timeoutMs = 5000);

}  // namespace kivtest
