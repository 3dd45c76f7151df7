// The proxy record and the way each kind of proxy is reached.
#include "proxy_tunnel.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "diag.h"
#include "proxy_io.h"
#include "proxy_relays.h"

namespace {

constexpr int HTTP_DEFAULT_PORT = 80;
constexpr int SOCKS_DEFAULT_PORT = 1080;
constexpr int MAX_REDIRECTS = 5;

// Takes ownership of value, which must come from malloc or be NULL.
void replaceString(char** slot, char* value) {
    free(*slot);
    *slot = value;
}

void freeSecret(char* secret) {
    // explicit_bzero is used because a plain memset just before free may be optimised away.
    if (secret != nullptr) explicit_bzero(secret, strlen(secret));
    free(secret);
}

// The decimal port of a proxy URL; 0 unless it is all digits within 1..65535.
int parsePort(const char* text) {
    // The empty text needs its own test, since it would pass the all-digits one. Five digits at
    // most keep strtol far from overflow; "65536" gets this far and is left to valid_port.
    if (*text == '\0' || strspn(text, "0123456789") != strlen(text) || strlen(text) > 5) return 0;
    const long port = strtol(text, nullptr, 10);
    return valid_port(port) ? static_cast<int>(port) : 0;
}

// Opens the TCP connection to the proxy itself, not to the destination, and leaves the socket in
// remotefd. A result other than zero is an error code that callers pass on.
int connectToProxy(proxy_t* proxy, const char* kind) {
    debug("connect %s proxy %s:%d\n", kind, proxy->relay_host ? proxy->relay_host : "",
          proxy->relay_port);
    return connect_direct(proxy->relay_host, proxy->relay_port, &proxy->remotefd);
}

// Opens the CONNECT tunnel, reconnecting after a redirect (at most MAX_REDIRECTS
// in a row) or once after the proxy asked for credentials: once Basic is chosen
// every request carries them, so a second refusal ends in PROXY_CANNOT_AUTH.
int connectHttp(proxy_t* proxy, const char* host, int port) {
    int redirects = 0;
    for (;;) {
        if (const int rc = connectToProxy(proxy, "http")) return rc;
        // Must be read before the exchange, which may switch auth_type to Basic. Comparing the two
        // states tells a retry with credentials from a redirect, as both come back as PROXY_RETRY.
        const bool hadCredentials = proxy->auth_type != PROXY_AUTH_NONE;
        const int rc = begin_http_relay(proxy, host, port);
        if (rc == PROXY_OK) return PROXY_OK;
        // Each attempt needs a fresh connection, and the next connect overwrites remotefd, so the
        // old socket has to be closed first.
        proxy_close(proxy);
        if (rc != PROXY_RETRY) return rc;
        if (!hadCredentials && proxy->auth_type != PROXY_AUTH_NONE) {
            debug("retry with authentication\n");
        } else if (++redirects > MAX_REDIRECTS) {
            error("Too many redirects.\n");
            return PROXY_CANNOT_RELAY;
        }
    }
}

int connectSocks(proxy_t* proxy, const char* host, int port) {
    int rc = PROXY_OK;
    sockaddr_in dest{};
    switch (proxy->proxy_type) {
        case PROXY_TYPE_SOCKS4:
            if ((rc = connectToProxy(proxy, "socks4"))) return rc;
            debug("try to resolve host\n");
            // Plain SOCKS4 carries just an IPv4 address, so a name that cannot be resolved here
            // ends the attempt.
            if ((rc = resolve_host(host, port, &dest))) break;
            debug("begin socks4 relay\n");
            rc = begin_socks4_relay(proxy, host, port, dest.sin_addr);
            break;
        case PROXY_TYPE_SOCKS4a:
            if ((rc = connectToProxy(proxy, "soks4a"))) return rc;
            debug("begin socks4 relay\n");
            // The zero address stands for an unresolved destination; with SOCKS4a the proxy looks
            // the name up itself.
            rc = begin_socks4_relay(proxy, host, port, in_addr{0});
            break;
        default:
            if ((rc = connectToProxy(proxy, "socks5"))) return rc;
            debug("try to resolve host\n");
            // A destination the client cannot resolve goes to the proxy by name.
            if (resolve_host(host, port, &dest) != PROXY_OK) dest.sin_addr.s_addr = 0;
            debug("begin socks5 relay\n");
            rc = begin_socks5_relay(proxy, host, port, dest.sin_addr);
            break;
    }
    // Failures after the connect leave the switch by break rather than return, so that the socket
    // is closed here.
    if (rc != PROXY_OK) proxy_close(proxy);
    return rc;
}

}  // namespace

// Builds a record without connecting; NULL means a type out of range or no memory. The caller
// releases it with proxy_free. A NULL proxy_url is accepted and leaves the host NULL and the port
// at its default.
proxy_t* proxy_init(proxy_type_t proxy_type, const char* proxy_url) {
    if (proxy_type < PROXY_TYPE_NONE || proxy_type > PROXY_TYPE_SOCKS5) return nullptr;
    auto* proxy = static_cast<proxy_t*>(calloc(1, sizeof(proxy_t)));
    if (proxy == nullptr) return nullptr;
    proxy->proxy_type = proxy_type;
    proxy->auth_type = PROXY_AUTH_NONE;
    // calloc leaves 0 here, which is a valid descriptor that proxy_close would close.
    proxy->remotefd = -1;
    if (proxy_type == PROXY_TYPE_NONE) return proxy;
    // Set before parse_relay, which changes the port only when the URL has one.
    proxy->relay_port = proxy_type == PROXY_TYPE_HTTP ? HTTP_DEFAULT_PORT : SOCKS_DEFAULT_PORT;
    // A URL with a bad port leaves port 0, so connecting fails with PROXY_CANNOT_CONNECT.
    if (proxy_url != nullptr) parse_relay(proxy, proxy_url);
    return proxy;
}

int parse_relay(proxy_t* proxy, const char* spec) {
    const char* hostPart = spec;
    if (const char* at = strchr(spec, '@')) {
        // The search ends at the '@', so in "user@host:3128" the colon before the port is not
        // taken for the start of a password. The password is then NULL, which differs from the
        // empty one of "user:@host".
        const auto* colon =
            static_cast<const char*>(memchr(spec, ':', static_cast<size_t>(at - spec)));
        const char* userEnd = colon ? colon : at;
        replaceString(&proxy->relay_user, strndup(spec, static_cast<size_t>(userEnd - spec)));
        freeSecret(proxy->relay_passwd);
        proxy->relay_passwd =
            colon ? strndup(colon + 1, static_cast<size_t>(at - colon - 1)) : nullptr;
        hostPart = at + 1;
    }
    const char* colon = strchr(hostPart, ':');
    const size_t hostLen = colon ? static_cast<size_t>(colon - hostPart) : strlen(hostPart);
    replaceString(&proxy->relay_host, strndup(hostPart, hostLen));
    if (colon == nullptr) return 0;
    proxy->relay_port = parsePort(colon + 1);
    return proxy->relay_port != 0 ? 0 : -1;
}

// Host and port are checked before any socket is opened. On PROXY_OK the connection is in remotefd
// and stays open until proxy_close. An HTTP redirect may have changed relay_host and relay_port by
// then.
int proxy_connect(proxy_t* proxy, const char* host, int port) {
    if (host == nullptr) return PROXY_UNKNOWN_HOST;
    if (!valid_port(port)) return PROXY_CANNOT_CONNECT;
    switch (proxy->proxy_type) {
        case PROXY_TYPE_NONE:
            return connect_direct(host, port, &proxy->remotefd);
        case PROXY_TYPE_HTTP:
            return connectHttp(proxy, host, port);
        case PROXY_TYPE_SOCKS4:
        case PROXY_TYPE_SOCKS4a:
        case PROXY_TYPE_SOCKS5:
            return connectSocks(proxy, host, port);
        default:
            return PROXY_UNSUPPORTED_PROTOCOL;
    }
}

// Resetting the descriptor makes a repeated call harmless, and keeps a number the system has since
// reused from being closed.
int proxy_close(proxy_t* proxy) {
    if (proxy->remotefd >= 0) close(proxy->remotefd);
    proxy->remotefd = -1;
    return 0;
}

// Does not close the socket, so proxy_close has to come first.
void proxy_free(proxy_t* proxy) {
    if (proxy == nullptr) return;
    free(proxy->relay_host);
    freeSecret(proxy->relay_user);
    freeSecret(proxy->relay_passwd);
    free(proxy);
}

// Tries the whole route once and keeps nothing: the tunnel is closed again even when it worked,
// and only the result code is returned.
int dovCheckTunnel(proxy_type_t proxy_type, const char* proxy_url, const char* host, int port) {
    proxy_t* tunnel = proxy_init(proxy_type, proxy_url);
    if (tunnel == nullptr) return PROXY_UNSUPPORTED_PROTOCOL;
    const int code = proxy_connect(tunnel, host, port);
    proxy_close(tunnel);
    proxy_free(tunnel);
    return code;
}

const char* dovProxyError(int code) {
    // The texts are indexed by code, so their order must follow the PROXY_ codes. A new code needs
    // its text at the same position, or the array ends in NULL. The strings are static and must
    // not be freed.
    static const char* const kTexts[PROXY_CODE_SIZE] = {"ok",
                                                        "retry",
                                                        "input/output error",
                                                        "closed by the proxy",
                                                        "unsupported proxy type",
                                                        "unknown host",
                                                        "cannot open a socket",
                                                        "cannot connect",
                                                        "the proxy refused the tunnel",
                                                        "the proxy refused the authentication",
                                                        "user name or password rejected",
                                                        "a user name is needed",
                                                        "a password is needed",
                                                        "unsupported authentication"};
    return code >= 0 && code < PROXY_CODE_SIZE ? kTexts[code] : "unknown proxy error";
}
