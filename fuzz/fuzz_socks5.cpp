// Reading a SOCKS5 proxy's answers: method choice, user-name and password
// authentication, and the connect reply with its bound address.
#include <cstdint>

#include "proxy_peer.h"
#include "proxy_relays.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::run_against_reply(PROXY_TYPE_SOCKS5, data, size, [](proxy_t* proxy, in_addr addr) {
        return begin_socks5_relay(proxy, "im.example.org", 2041, addr);
    });
    return 0;
}
