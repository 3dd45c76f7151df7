// The stand-in on ports fixed for the test's life, so that it can be killed
// and started again where the client expects it.
#pragma once

#include <string>

#include "child_process.h"

namespace kivtest {

class RestartableServer {
  public:
    explicit RestartableServer(const std::string& worldJson);
    bool start();
    void kill() { process_.stop(); }
    int port() const { return port_; }
    std::string control(const std::string& line) const;

  private:
    bool startOnce();

    TemporaryDirectory dir_{"kiv-restartable"};
    ChildProcess process_;
    int port_;
    int brokerPort_;
    int controlPort_;
    int runs_ = 0;
};

}  // namespace kivtest
