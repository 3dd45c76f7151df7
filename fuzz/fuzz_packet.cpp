// Framing plus decoding of every packet code: received bytes go through the
// connection's input buffer in reads, as the I/O thread feeds them, and each
// read is followed by the framing step (which decodes and queues events).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "connection_record.h"
#include "engine.h"
#include "event_queue.h"
#include "packet_stream.h"

namespace {

constexpr size_t INPUT_GROWTH_STEP = 512;

// Appends one read to the input buffer, growing it as the I/O thread does.
void receive(TDovConnection* pcon, const unsigned char* bytes, size_t len) {
    const size_t needed = size_t(pcon->ipos) + fuzz::READ_CHUNK;
    if (needed > size_t(pcon->isize)) {
        const size_t size =
            (needed + INPUT_GROWTH_STEP - 1) / INPUT_GROWTH_STEP * INPUT_GROWTH_STEP;
        pcon->ibuf = static_cast<unsigned char*>(realloc(pcon->ibuf, size));
        if (pcon->ibuf == nullptr) abort();
        pcon->isize = int(size);
    }
    memcpy(pcon->ibuf + pcon->ipos, bytes, len);
    pcon->ipos += int(len);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t chunk = data[0] == 0 ? fuzz::READ_CHUNK : size_t(data[0]) * 16;
    std::vector<unsigned char> wire = (data[1] & fuzz::STREAM_RAW)
                                          ? std::vector<unsigned char>(data + 2, data + size)
                                          : fuzz::packets_to_wire(data + 2, size - 2);

    auto* pcon = new TDovConnection;
    pcon->connectId = 1;
    pcon->connected = 1;
    pcon->proxy = proxy_init(PROXY_TYPE_NONE, nullptr);
    // A framing error closes the tunnel; the I/O thread then reads no more.
    for (size_t pos = 0; pos < wire.size() && pcon->proxy != nullptr;) {
        const size_t len = std::min(chunk, wire.size() - pos);
        std::lock_guard<std::mutex> lock(pcon->mutex);
        receive(pcon, wire.data() + pos, len);
        check_msg(pcon);
        pos += len;
    }
    drop_connection_events(pcon);
    destroy_connection(pcon);
    return 0;
}
