// Framing: cuts the received bytes of a connection into packets, has each body
// decoded and queues one event per packet.
#include <cstring>

#include "diag.h"
#include "dov_codes.h"
#include "engine.h"
#include "event_queue.h"
#include "functions.h"

namespace {

// Largest body accepted; a longer one is a framing error, not a reason to grow.
constexpr uint32_t MAX_BODY_SIZE = 16u * 1024 * 1024;

// The stream can no longer be trusted: nothing after this point is looked at.
void fail_stream(TDovConnection* pcon, dov_event_batch_t* batch) {
    set_errstr(pcon, "invalid packet");
    close_connection(pcon);
    batch_add(batch, new_event(pcon, DOV_INVALID_PACKET, 0, 0));
}

}  // namespace

void check_msg(TDovConnection* pcon) {
    dov_event_batch_t batch;
    const size_t end = static_cast<size_t>(pcon->ipos);
    size_t pos = 0;
    while (end - pos >= static_cast<size_t>(ZOLM_HEADER_SIZE)) {
        debug("check msg pos=%d\n", static_cast<int>(pos));
        const unsigned char* header = pcon->ibuf + pos;
        const uint32_t dlen = parse_int(header + 16);
        if (parse_int(header) != ZOLM_HEADER_MAGIC || dlen > MAX_BODY_SIZE) {
            fail_stream(pcon, &batch);
            pos = end;
            break;
        }
        const size_t body = pos + ZOLM_HEADER_SIZE;
        if (dlen > end - body) break;
        dov_event_t* ev = new_event(pcon, 0, parse_int(header + 8), parse_int(header + 12));
        ev->pkt.proto = parse_int(header + 4);
        debug("msg=%x pos=%d, end=%d\n", ev->pkt.msg, static_cast<int>(body),
              static_cast<int>(body + dlen));
        if (parse_pkt(pcon, &ev->pkt, static_cast<int>(body), static_cast<int>(body + dlen)) != 0) {
            set_errstr(pcon, "cannot parse packet (protocol implementation error)");
            batch_add(&batch, new_event(pcon, DOV_PACKET_NOT_PARSED, ev->pkt.seq, ev->pkt.msg));
            free_event(ev);
        } else {
            batch_add(&batch, ev);
        }
        pos = body + dlen;
    }
    memmove(pcon->ibuf, pcon->ibuf + pos, end - pos);
    pcon->ipos = static_cast<int>(end - pos);
    queue_batch(&batch);
}
