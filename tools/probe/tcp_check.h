// A plain TCP connection attempt with a time limit, to tell "cannot reach"
// apart from what happens after the connection is open.
#pragma once

#include <string>

namespace probe {

// Empty on success, else why it failed.
std::string try_tcp_connect(const std::string& host, int port, int timeout_seconds);

}  // namespace probe
