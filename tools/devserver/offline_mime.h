// The stored form of an offline message: a MIME-like text with sender, date,
// flags, version, a base64 UTF-16 text part and an optional rich-text part.
#pragma once

#include <cstdint>
#include <string>

namespace devserver {

struct StoredMessage {
    std::string from;
    std::string date;        // as shown to the receiver
    uint32_t flags = 0;      // message flags
    std::string text_utf16;  // raw UTF-16LE text
    std::string rtf_item;    // packed rich text (base64); empty when none
};

std::string offline_mime(const StoredMessage& message, const std::string& boundary);

// The current time in the form used by "Date:" lines.
std::string mail_date_now();

}  // namespace devserver
