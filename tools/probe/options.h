// Command line of kiv-probe.
#pragma once

#include <optional>
#include <string>

#include "proxy.h"

namespace probe {

struct Options {
    std::string login;
    std::string server_host;  // empty: ask the broker
    int server_port = 0;
    std::string broker_host;  // empty: the core's default broker
    int broker_port = 0;
    proxy_type_t proxy_type = PROXY_TYPE_NONE;
    std::string proxy_user;
    std::string proxy_host;
    int proxy_port = 0;
    std::string password_file;
    std::string status = "online";
    std::string send_to;
    std::string send_text;
    bool send = false;
    int wait_seconds = 0;
    bool json = false;
    bool show_text = false;  // print message texts (off: only their length)
    bool help = false;
};

// Parses argv; on a mistake returns nullopt and puts the reason into `error`.
std::optional<Options> parse_options(int argc, char** argv, std::string& error);

std::string usage_text();

// Splits "HOST:PORT"; false when the port is missing or not in 1..65535.
bool split_host_port(const std::string& text, std::string& host, int& port);

}  // namespace probe
