// Starting and stopping a server program for a test, and finding a free
// port on 127.0.0.1 for it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kivtest {

// A port on 127.0.0.1 that was free a moment ago (the kernel picks it).
int pickFreePort();

// True once something accepts connections on 127.0.0.1:port.
bool canConnect(int port);

// argv as the NULL-terminated array posix_spawn takes; it points into argv.
std::vector<char*> spawnArguments(const std::vector<std::string>& argv);

// A child process whose output goes to a log file. Stopped (SIGTERM, then
// SIGKILL after a grace period) when destroyed.
class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    // Starts argv[0] with the arguments; false when it cannot be started.
    bool start(const std::vector<std::string>& argv, const std::string& logPath);
    // True while the child has not exited.
    bool running();
    // Waits until the child accepts connections on the port; false when it
    // exits first or the time runs out.
    bool waitForPort(int port, std::chrono::milliseconds limit);
    void stop();

  private:
    pid_t pid_ = -1;
};

// A fresh directory below the system's temporary directory, removed with
// everything in it when destroyed.
class TemporaryDirectory {
  public:
    explicit TemporaryDirectory(const std::string& prefix);
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace kivtest
