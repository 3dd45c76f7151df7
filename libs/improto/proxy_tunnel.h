// TCP transport and proxy tunnels (HTTP CONNECT, SOCKS4, SOCKS4a, SOCKS5).
// Everything here blocks the calling thread, within the core's time limits.
#pragma once

#include "proxy.h"

struct proxy_t {
    proxy_type_t proxy_type;
    char* relay_host;
    char* relay_user;
    char* relay_passwd;
    int relay_port;
    proxy_auth_type_t auth_type;
    int remotefd;
};

proxy_t* proxy_init(proxy_type_t proxy_type, const char* proxy_url);
int parse_relay(proxy_t* proxy, const char* spec);
int proxy_connect(proxy_t* proxy, const char* host, int port);
int proxy_close(proxy_t* proxy);
void proxy_free(proxy_t* proxy);
