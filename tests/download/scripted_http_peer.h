// A scripted HTTP peer on 127.0.0.1 for answers a real server does not give:
// it reads each request's header and replies with fixed bytes, or stalls
// without answering until it is destroyed.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class ScriptedHttpPeer {
  public:
    // An empty answer means: read the request, then send nothing.
    explicit ScriptedHttpPeer(std::string answer);
    ~ScriptedHttpPeer();
    ScriptedHttpPeer(const ScriptedHttpPeer&) = delete;
    ScriptedHttpPeer& operator=(const ScriptedHttpPeer&) = delete;

    std::string url(const std::string& path) const;
    // Connections accepted so far.
    int connections() const { return connections_.load(); }

  private:
    void serve();
    void answerOne(int fd);

    std::string answer_;
    int listenFd_ = -1;
    int port_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};
