// Packets written by hand for the stand-in's "raw" control command, for the
// cases its own traffic does not produce.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kivtest {

class RawBody {
  public:
    RawBody& u32(uint32_t value);
    RawBody& bytes(std::string_view raw);
    // A length-prefixed item of plain bytes.
    RawBody& lps(std::string_view text);
    // A length-prefixed item of UTF-16LE made from UTF-8.
    RawBody& lps16(std::string_view utf8);
    const std::string& data() const { return data_; }

  private:
    std::string data_;
};

// The control line that makes the stand-in send one packet to `account`.
std::string rawCommand(const std::string& account, uint32_t msg, uint32_t seq, const RawBody& body);

std::string base64(std::string_view bytes);

}  // namespace kivtest
