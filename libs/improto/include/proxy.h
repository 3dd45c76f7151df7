// Proxy types of a connection (HTTP CONNECT, SOCKS4, SOCKS4a, SOCKS5) and the
// outcomes of opening a tunnel through one.
#pragma once

enum proxy_type_t {
    PROXY_TYPE_NONE = 0,
    PROXY_TYPE_DIRECT = 0,
    PROXY_TYPE_HTTP = 1,
    PROXY_TYPE_SOCKS4 = 2,
    PROXY_TYPE_SOCKS4a = 3,
    PROXY_TYPE_SOCKS5 = 4,
};

enum proxy_auth_type_t {
    PROXY_AUTH_NONE = 0,
    PROXY_AUTH_BASIC = 1,
    PROXY_AUTH_DIGEST = 2,
};

enum proxy_code_t {
    PROXY_OK = 0,
    PROXY_RETRY = 1,
    PROXY_IO_ERROR = 2,
    PROXY_CLOSED_BY_PEER = 3,
    PROXY_UNSUPPORTED_PROTOCOL = 4,
    PROXY_UNKNOWN_HOST = 5,
    PROXY_CANNOT_OPEN_SOCKET = 6,
    PROXY_CANNOT_CONNECT = 7,
    PROXY_CANNOT_RELAY = 8,
    PROXY_CANNOT_AUTH = 9,
    PROXY_AUTH_FAILED = 10,
    PROXY_UNKNOWN_USER = 11,
    PROXY_UNKNOWN_PASSWORD = 12,
    PROXY_UNSUPPORTED_AUTH = 13,
    PROXY_CODE_SIZE = 14,
};

// Opens a tunnel through the proxy (proxy_url "[user[:password]@]host:port";
// PROXY_TYPE_DIRECT: a plain TCP connection) to host:port and closes it at
// once, within the core's time limits. PROXY_OK or the proxy_code_t of the
// failure. For tools that check a route step by step.
int dovCheckTunnel(proxy_type_t proxy_type, const char* proxy_url, const char* host, int port);
// Constant text for a proxy_code_t; "unknown proxy error" for anything else.
const char* dovProxyError(int code);
