// The body of a contact-list packet as the server sends it: 10,000 contacts
// in 50 groups, built with the core's writers.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "connection_record.h"
#include "functions.h"
#include "packet.h"

namespace bench {

constexpr int GROUPS = 50;
// Also the count a receiver can check the parsed list against. Contacts are dealt out in turn, 200
// to a group.
constexpr int CONTACTS = 10000;

// The converted text is a heap buffer, freed here once it has been written.
inline void putUtf16(TDovConnection* pcon, const char* text) {
    int len = 0;
    char* utf16 = to_utf16(text, &len);
    put_buf(pcon, utf16, static_cast<unsigned int>(len));
    free(utf16);
}

inline std::vector<unsigned char> contactListBody() {
    TDovConnection out;
    put_int(&out, 0);
    put_int(&out, GROUPS);
    put_str(&out, "us");
    // One letter per field written for each contact below, in the same order: u for a put_int, s
    // for a string of either kind. The "us" above does the same for groups. Adding or moving a
    // field means changing these too.
    put_str(&out, "uussuussssus");
    for (int g = 0; g < GROUPS; ++g) {
        put_int(&out, 0);
        putUtf16(&out, ("Группа " + std::to_string(g)).c_str());
    }
    for (int c = 0; c < CONTACTS; ++c) {
        put_int(&out, 0);
        // Contact 51 goes into group 1, for example.
        put_int(&out, static_cast<unsigned int>(c % GROUPS));
        put_str(&out, ("contact" + std::to_string(c) + "@example.org").c_str());
        putUtf16(&out, ("Контакт номер " + std::to_string(c)).c_str());
        put_int(&out, 0);
        put_int(&out, ZOLM_STATUS_ONLINE);
        put_str(&out, "+79990001122");
        put_str(&out, "status_1");
        putUtf16(&out, "В сети");
        putUtf16(&out, "");
        put_int(&out, 0x17);
        put_str(&out, "client 1.0");
    }
    // Only the opos bytes written so far are copied, and this must happen before the buffer is
    // freed.
    std::vector<unsigned char> body(out.obuf, out.obuf + out.opos);
    free(out.obuf);
    return body;
}

}  // namespace bench
