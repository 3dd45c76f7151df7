#include "reporter.h"

#include <cstdio>

namespace probe {

void Reporter::step(const std::string& name, bool ok, double ms, const std::string& detail) {
    if (json_) {
        nlohmann::json line = {
            {"step", name}, {"ok", ok}, {"ms", int64_t(ms + 0.5)}, {"detail", detail}};
        std::printf("%s\n",
                    line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    } else {
        std::printf("[%s] %-13s %7.1f ms  %s\n", ok ? " ok " : "FAIL", name.c_str(), ms,
                    detail.c_str());
    }
    std::fflush(stdout);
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
    std::fflush(stdout);
}

}  // namespace probe
