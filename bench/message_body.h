// The body of an incoming text message of exactly 1 KiB as the server sends
// it: UTF-16 text and a packed rich-text part, with no receipt asked for.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "connection_record.h"
#include "functions.h"
#include "packet.h"
#include "richtext_pack.h"

namespace bench {

constexpr size_t MESSAGE_BODY_SIZE = 1024;
constexpr uint32_t MESSAGE_FLAGS = ZOLM_MSG_RTF | ZOLM_MSG_NO_RECEIPT;
constexpr const char* MESSAGE_RTF =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Tahoma;}}"
    "{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs20 "
    "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, \\'ea\\'e0\\'ea \\'e4\\'e5\\'eb\\'e0? See you at 5.\\par}";

// The message text is Cyrillic and Latin, as long as the 1 KiB body allows.
struct MessageBody {
    std::vector<unsigned char> bytes;
    std::string text;  // UTF-8
    std::string from = "sender@example.org";
};

inline std::vector<unsigned char> encodeMessage(const std::string& text, const std::string& from,
                                                const char* packedRtf) {
    int utf16Len = 0;
    char* utf16 = to_utf16(text.c_str(), &utf16Len);
    TDovConnection out;
    put_int(&out, 7);
    put_int(&out, MESSAGE_FLAGS);
    put_str(&out, from.c_str());
    put_buf(&out, utf16, static_cast<unsigned int>(utf16Len));
    put_str(&out, packedRtf);
    free(utf16);
    std::vector<unsigned char> body(out.obuf, out.obuf + out.opos);
    free(out.obuf);
    return body;
}

inline MessageBody messageBody() {
    const TDovRTF rtf{const_cast<char*>(MESSAGE_RTF), 0x00FFFFFF};
    char* packed = pack_rtf(&rtf);
    const std::string phrase = "Привет, как дела? See you at 5. ";
    MessageBody message;
    // Whole phrases, then ASCII letters to fill the body to the byte.
    const auto size = [&] { return encodeMessage(message.text, message.from, packed).size(); };
    while (encodeMessage(message.text + phrase, message.from, packed).size() <= MESSAGE_BODY_SIZE)
        message.text += phrase;
    while (size() + 2 <= MESSAGE_BODY_SIZE) message.text += "x";
    if (size() < MESSAGE_BODY_SIZE) message.from = std::string("a").append(message.from);
    message.bytes = encodeMessage(message.text, message.from, packed);
    free(packed);
    return message;
}

}  // namespace bench
