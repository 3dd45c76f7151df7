// The authorization-request blob: base64 text of a count and two UTF-16 texts.
#include <cstdint>
#include <string>

#include "connection_record.h"
#include "decode.h"
#include "engine.h"
#include "packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string blob(reinterpret_cast<const char*>(data), size);
    auto* pcon = new TDovConnection;
    TDovPacket pkt{};
    pkt.msg = ZOLM_CS_MESSAGE_ACK;
    parse_auth(pcon, &pkt, blob.c_str());
    free_packet(&pkt);
    destroy_connection(pcon);
    return 0;
}
