// The per-client traffic log on stderr. Levels: "off"; "events" (default:
// connections, sign-ins, drops and rejected input); "packets" (also one line
// per packet with its name, seq and length). No level prints passwords or
// message text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace devserver {

enum class LogLevel { Off = 0, Events = 1, Packets = 2 };

bool parse_log_level(const std::string& name, LogLevel& level);

class TrafficLog {
  public:
    explicit TrafficLog(LogLevel level = LogLevel::Events, FILE* out = stderr)
        : level_(level), out_(out) {}

    void event(int session, const std::string& who, const std::string& what);
    // direction is "<-" for input, "->" for output.
    void packet(int session, const std::string& who, const char* direction, uint32_t msg,
                uint32_t seq, size_t body_size);

  private:
    void write(int session, const std::string& who, const std::string& line);

    LogLevel level_;
    FILE* out_;
};

}  // namespace devserver
