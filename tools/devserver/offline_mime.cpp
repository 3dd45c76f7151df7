/*
 * Puts a message together by appending lines that end in a bare newline: one header block, the
 * text part and, if rtf_item is set, a second part.
 */
#include "offline_mime.h"

#include <cstdio>
#include <ctime>

#include "text_codec.h"

namespace devserver {

std::string offline_mime(const StoredMessage& message, const std::string& boundary) {
    char flags[16];
    (void)std::snprintf(flags, sizeof flags, "%08X", unsigned(message.flags));  // 8 digits fit
    std::string out;
    out += "From: " + message.from + "\n";
    out += "Date: " + message.date + "\n";
    out += "MIME-Version: 1.0\n";
    out += "Content-Type: multipart/alternative; boundary=" + boundary + "\n";
    out += "X-ZOLM-Version: 1.7\n";
    out += std::string("X-ZOLM-Flags: ") + flags + "\n";
    out += "\n";
    out += "--" + boundary + "\n";
    out += "Content-Type: text/plain; charset=UTF-16LE\n";
    out += "Content-Transfer-Encoding: base64\n";
    // The data follows the part headers directly, without the blank line of standard MIME; only
    // the main header block ends with one.
    out += base64_encode(message.text_utf16) + "\n";
    if (!message.rtf_item.empty()) {
        out += "--" + boundary + "\n";
        out += "Content-Type: application/x-zolm-rtf\n";
        out += "Content-Transfer-Encoding: base64\n";
        // The item is base64 already and is not encoded again; dropping line breaks keeps it on
        // one line, so "QUJD\r\nREVG" becomes "QUJDREVG".
        std::string item;
        for (char c : message.rtf_item)
            if (c != '\r' && c != '\n') item.push_back(c);
        out += item + "\n";
    }
    out += "--" + boundary + "--\n";
    return out;
}

// gmtime_r() yields UTC, which makes the fixed +0000 right in any local time zone.
std::string mail_date_now() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[64];
    // Only a clock beyond any real date fails to fit; such a message gets the epoch.
    if (std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm) == 0)
        return "Thu, 01 Jan 1970 00:00:00 +0000";
    return buf;
}

}  // namespace devserver
