#include "traffic_log.h"

#include <cstring>
#include <ctime>

#include "packet_decode.h"

namespace devserver {

bool parse_log_level(const std::string& name, LogLevel& level) {
    if (name == "off")
        level = LogLevel::Off;
    else if (name == "events")
        level = LogLevel::Events;
    else if (name == "packets")
        level = LogLevel::Packets;
    else
        return false;
    return true;
}

void TrafficLog::write(int session, const std::string& who, const std::string& line) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[16];
    if (std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm) == 0)
        std::memcpy(stamp, "--:--:--", sizeof "--:--:--");
    // Names and addresses come from clients: control characters would forge lines.
    std::string text = (who.empty() ? "-" : who) + " " + line;
    for (char& c : text)
        if (uint8_t(c) < 0x20 || c == 0x7F) c = '?';
    std::fprintf(out_, "%s #%d %s\n", stamp, session, text.c_str());
    // A log that cannot be written has nowhere to say so; serving goes on.
    (void)std::fflush(out_);
}

void TrafficLog::event(int session, const std::string& who, const std::string& what) {
    if (level_ >= LogLevel::Events) write(session, who, what);
}

void TrafficLog::packet(int session, const std::string& who, const char* direction, uint32_t msg,
                        uint32_t seq, size_t body_size) {
    if (level_ < LogLevel::Packets) return;
    char line[128];
    // A line too long for the buffer is cut short, which a log line may be.
    (void)std::snprintf(line, sizeof line, "%s %s (0x%04x) seq=%u len=%zu", direction,
                        packet_name(msg), unsigned(msg), unsigned(seq), body_size);
    write(session, who, line);
}

}  // namespace devserver
