// Internal to the tunnels: the request each kind of proxy needs once the TCP
// connection to it is open on proxy->remotefd. Each returns a proxy_code_t.
#pragma once

#include <netinet/in.h>

#include "proxy_tunnel.h"

// HTTP CONNECT; PROXY_RETRY when the proxy redirects or asks for credentials.
int begin_http_relay(proxy_t* proxy, const char* host, int port);

// SOCKS4; with a zero address (SOCKS4a) the host name is sent instead.
int begin_socks4_relay(proxy_t* proxy, const char* host, int port, in_addr addr);

// SOCKS5; with a zero address the host name is sent instead.
int begin_socks5_relay(proxy_t* proxy, const char* host, int port, in_addr addr);
