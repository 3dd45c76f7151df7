// Runs one proxy exchange of the client against a peer on a socket pair that
// has already sent the fuzzed reply and then closed its sending side.
#pragma once

#include <cstddef>
#include <cstdint>

#include "proxy.h"

namespace fuzz {

// Byte 0 of the input picks the variant (bit 0: credentials in the proxy URL,
// bit 1: a host name instead of an address where the protocol has both); the
// rest is the reply. Returns the relay's result.
using relay_fn = int (*)(proxy_t* proxy, bool byName);
int run_against_reply(proxy_type_t type, const uint8_t* data, size_t size, relay_fn relay);

}  // namespace fuzz
