// Decoders of the session, presence, account and mail packets.
#include <cstdlib>

#include "connection_record.h"
#include "decode.h"
#include "diag.h"
#include "functions.h"

// Only stores the period; apply_ping_period is what changes a running schedule.
void decode_connection_params(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err) {
    pkt->u.connection_params.ping_period = get_int(pcon, pos, end, err);
}

void decode_login_rej(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err) {
    pkt->u.login_rej.reason = get_str(pcon, pos, end, err);
}

// The reads follow the order of the fields in the packet, each one moving *pos to the next, so
// they cannot be rearranged. The URI, user and agent are read with get_str, the title and
// description with get_utf.
void decode_user_status(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err) {
    auto& status = pkt->u.user_status;
    status.status = get_int(pcon, pos, end, err);
    status.spec_status_uri = get_str(pcon, pos, end, err);
    status.status_title = get_utf(pcon, pos, end, err);
    status.status_desc = get_utf(pcon, pos, end, err);
    status.user = get_str(pcon, pos, end, err);
    status.com_support = get_int(pcon, pos, end, err);
    status.user_agent = get_str(pcon, pos, end, err);
}

// Same leading fields as decode_user_status, but without the user and the user agent.
void decode_change_status(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err) {
    auto& status = pkt->u.change_status;
    status.new_status = get_int(pcon, pos, end, err);
    status.spec_status_uri = get_str(pcon, pos, end, err);
    status.status_title = get_utf(pcon, pos, end, err);
    status.status_desc = get_utf(pcon, pos, end, err);
    status.com_support = get_int(pcon, pos, end, err);
}

namespace {

// Number of LPS items from pos to end, without consuming; -1 when an item's
// count runs past the end.
int count_params(TDovConnection* pcon, int pos, int end) {
    // Each item is a 4-byte length followed by that many bytes. The 11 bytes of "abc" and an empty
    // string (4 + 3 + 4 + 0) count as 2; one to three stray bytes at the end give -1.
    int count = 0;
    while (pos < end) {
        if (end - pos < 4) return -1;
        const unsigned int len = parse_int(pcon->ibuf + pos);
        pos += 4;
        // Compared as unsigned, so a length above INT_MAX is refused here before the cast below
        // could make it negative and move pos backwards.
        if (len > static_cast<unsigned int>(end - pos)) return -1;
        pos += static_cast<int>(len);
        ++count;
    }
    return count;
}

}  // namespace

void decode_user_info(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err) {
    if (*err) return;
    // Counting first gives the array size and rejects a malformed list before anything is
    // allocated or consumed.
    const int items = count_params(pcon, *pos, end);
    if (items < 0) {
        debug("cant count params\n");
        *err = 1;
        return;
    }
    auto& info = pkt->u.user_info;
    // Items alternate between name and value. With 5 items there are 2 pairs, and the fifth is
    // left unread.
    const int pairs = items / 2;
    if (pairs == 0) return;
    // Zeroed arrays keep every entry null until its string has been read.
    info.param = static_cast<char**>(calloc(static_cast<size_t>(pairs), sizeof(char*)));
    info.value = static_cast<char**>(calloc(static_cast<size_t>(pairs), sizeof(char*)));
    if (info.param == nullptr || info.value == nullptr) {
        *err = 1;
        // One of the two may have been allocated; free accepts the null one. Clearing both
        // pointers leaves no dangling reference in the packet.
        free(info.param);
        free(info.value);
        info.param = info.value = nullptr;
        return;
    }
    info.param_num = pairs;
    for (int i = 0; i < pairs; ++i) {
        info.param[i] = get_str(pcon, pos, end, err);
        info.value[i] = get_utf(pcon, pos, end, err);
    }
}

void decode_webs_session(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err) {
    pkt->u.webs_session.status = get_int(pcon, pos, end, err);
    // The session string is read only for status 1; otherwise the field is not touched.
    if (*err == 0 && pkt->u.webs_session.status == 1)
        pkt->u.webs_session.session = get_str(pcon, pos, end, err);
}

void decode_new_mail(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err) {
    auto& mail = pkt->u.mailbox_status_2;
    mail.unread = get_int(pcon, pos, end, err);
    mail.from = get_str(pcon, pos, end, err);
    mail.subject = get_str(pcon, pos, end, err);
    // The id is a fixed-size run of bytes without a length in front, unlike the strings before it.
    get_raw(pcon, pos, end, err, mail.id, sizeof mail.id);
}
