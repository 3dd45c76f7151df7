// A real nginx for HTTP tests: started on 127.0.0.1 at a port chosen at run
// time, with its own configuration, document root, pid and logs in a
// temporary directory, and stopped when destroyed.
#pragma once

#include <memory>
#include <string>

#include "child_process.h"

namespace kivtest {

class NginxServer {
  public:
    // `serverDirectives` go inside the server block, e.g.
    // "location /slow/ { limit_rate 1k; }".
    explicit NginxServer(std::string serverDirectives = "");
    ~NginxServer();

    // False when nginx is not installed or does not come up.
    bool start();
    void stop();

    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>"
    std::string url(const std::string& path) const;
    // The document root; files written below it are served.
    std::string root() const;
    // What nginx wrote to its error log so far (for failure messages).
    std::string errorLog() const;

    static constexpr const char* kBinary = "/usr/sbin/nginx";

  private:
    std::string writeConfig(int port) const;

    std::string serverDirectives_;
    TemporaryDirectory dir_;
    ChildProcess process_;
    int port_ = -1;
};

}  // namespace kivtest
