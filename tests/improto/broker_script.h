// A broker played by a ScriptedPeer: answers every client with a fixed text.
#pragma once

#include <atomic>
#include <thread>

#include "scripted_peer.h"

namespace kivtest {

class ScriptedBroker {
  public:
    // Answers with `answer`, then closes (or, with hold, keeps the client open and silent).
    explicit ScriptedBroker(std::string answer, bool hold = false)
        : answer_(std::move(answer)), serving_([this, hold] {
              while (!stop_) {
                  if (!peer_.accept(100)) continue;
                  peer_.send(Bytes(answer_.begin(), answer_.end()));
                  if (hold) peer_.waitClientClosed(10000);
                  peer_.closeClient();
              }
          }) {}
    ~ScriptedBroker() {
        stop_ = true;
        serving_.join();
    }
    int port() const { return peer_.port(); }
    int asked() const { return peer_.acceptedCount(); }

  private:
    ScriptedPeer peer_;
    std::string answer_;
    std::atomic<bool> stop_{false};
    std::thread serving_;
};

// A port on 127.0.0.1 that refuses connections.
inline int refusingPort() {
    ScriptedPeer closed;
    const int port = closed.port();
    return port;
}

}  // namespace kivtest
