// Runs one proxy exchange of the client against a peer on a socket pair that
// has already sent the fuzzed reply and then closed its sending side.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

#include "proxy_tunnel.h"

namespace fuzz {

// Byte 0 of the input picks the variant (bit 0: credentials in the proxy URL,
// bit 1: the zero address, so that SOCKS sends the host name); the rest is
// the reply. Returns the relay's result.
using relay_fn = int (*)(proxy_t* proxy, in_addr addr);
int run_against_reply(proxy_type_t type, const uint8_t* data, size_t size, relay_fn relay);

}  // namespace fuzz
