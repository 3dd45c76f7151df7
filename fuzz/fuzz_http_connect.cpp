// Reading an HTTP proxy's answer to CONNECT: status line, headers, redirects
// and authentication challenges.
#include <cstdint>
#include "proxy_peer.h"
#include "proxy_relays.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::run_against_reply(PROXY_TYPE_HTTP, data, size, [](proxy_t* proxy, in_addr) {
        return begin_http_relay(proxy, "im.example.org", 2041);
    });
    return 0;
}
