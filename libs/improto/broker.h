// The connection broker, which names the messaging server.
#pragma once

#include "proxy_tunnel.h"

// Asks the broker (once per process, through the given proxy) for the server's
// host and port. Returns the cached host (empty when the broker's answer was
// unusable; a later call asks again) and stores the port, or NULL when the
// broker could not be reached.
const char* get_default_host(int* port, proxy_type_t proxy_type, const char* proxy_url);
