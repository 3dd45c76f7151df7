// Output of kiv-probe: one line per step and per event, as text or as one
// JSON object per line.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace probe {

class Reporter {
  public:
    explicit Reporter(bool json) : json_(json) {}

    void step(const std::string& name, bool ok, double ms, const std::string& detail);
    // `fields` go into the JSON object; `text` is the human-readable line.
    void event(const std::string& kind, const nlohmann::json& fields, const std::string& text);

  private:
    bool json_;
};

}  // namespace probe
