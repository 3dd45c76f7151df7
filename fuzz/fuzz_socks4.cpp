// Reading a SOCKS4 or SOCKS4a proxy's answer to a connect request.
#include <cstdint>

#include "proxy_peer.h"
#include "proxy_relays.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::run_against_reply(PROXY_TYPE_SOCKS4, data, size, [](proxy_t* proxy, in_addr addr) {
        return begin_socks4_relay(proxy, "im.example.org", 2041, addr);
    });
    return 0;
}
