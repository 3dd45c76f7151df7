// The steps of a probe run, each reported with its outcome and duration.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>

#include "event_feed.h"
#include "options.h"
#include "reporter.h"

namespace probe {

// Exit status: names the step that failed.
enum ExitCode {
    kExitOk = 0,
    kExitSetup = 1,
    kExitUsage = 2,
    kExitPassword = 3,
    kExitBroker = 10,
    kExitProxy = 11,
    kExitConnect = 12,
    kExitHello = 13,
    kExitLogin = 14,
    kExitContactList = 15,
    kExitSend = 16,
    kExitLost = 17,
};

class ProbeRun {
  public:
    ProbeRun(const Options& options, Reporter& report, volatile std::sig_atomic_t& interrupted);
    ~ProbeRun();
    ProbeRun(const ProbeRun&) = delete;
    ProbeRun& operator=(const ProbeRun&) = delete;

    // Runs every step in order and returns the exit status.
    int run(const std::string& password, const std::string& proxy_password);

  private:
    int find_server();
    int check_route();
    int sign_in(const std::string& password);
    int await_contact_list();
    int send_message();
    int listen();
    // Reports an event; false when it says the connection is gone.
    bool show(const ProbeEvent& event);
    // Shows events until `finish` gives an exit status for one of them, or the
    // connection is lost (kExitLost); nullopt at the deadline or an interrupt.
    using Clock = std::chrono::steady_clock;
    using Finish = std::function<std::optional<int>(const ProbeEvent&)>;
    std::optional<int> follow(const char* step, Clock::time_point start, Clock::time_point deadline,
                              const Finish& finish);

    const Options& options_;
    Reporter& report_;
    volatile std::sig_atomic_t& interrupted_;
    std::string proxy_url_;
    std::string host_;
    int port_ = 0;
    TDovConnection* pcon_ = nullptr;
    EventFeed feed_;
    int ping_period_ = 30;
};

}  // namespace probe
