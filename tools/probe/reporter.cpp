#include "reporter.h"

#include <cmath>
#include <cstdio>

namespace probe {

namespace {

// Each line goes out at once, so that a reader of a pipe sees steps as they
// finish. A failed flush is left alone: stdout is where it would be reported.
void flush_line() {
    (void)std::fflush(stdout);
}

}  // namespace

void Reporter::step(const std::string& name, bool ok, double ms, const std::string& detail) {
    if (json_) {
        nlohmann::json line = {
            {"step", name}, {"ok", ok}, {"ms", std::llround(ms)}, {"detail", detail}};
        std::printf("%s\n",
                    line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    } else {
        std::printf("[%s] %-13s %7.1f ms  %s\n", ok ? " ok " : "FAIL", name.c_str(), ms,
                    detail.c_str());
    }
    flush_line();
}

void Reporter::event(const std::string& kind, const nlohmann::json& fields,
                     const std::string& text) {
    if (json_) {
        nlohmann::json line = fields;
        line["event"] = kind;
        std::printf("%s\n",
                    line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    } else {
        std::printf("       %-13s %s\n", kind.c_str(), text.c_str());
    }
    flush_line();
}

}  // namespace probe
