// SOCKS4, SOCKS4a and SOCKS5 (with user-name/password authentication) requests.
#include <cstring>

#include "diag.h"
#include "proxy_io.h"
#include "proxy_relays.h"

namespace {

// One row of a code-to-text table. A num of -1 ends the table; it cannot clash with a real code,
// since those come from unsigned bytes.
struct LOOKUP_ITEM {
    int num;
    const char* str;
};

// Texts for the second byte of a SOCKS5 reply, used in log lines.
const LOOKUP_ITEM socks5_rep_names[] = {
    {0, "succeeded"},
    {1, "general SOCKS server failure"},
    {2, "connection not allowed by ruleset"},
    {3, "Network unreachable"},
    {4, "Host unreachable"},
    {5, "connection refused"},
    {6, "TTL expired"},
    {7, "Command not supported"},
    {8, "Address not supported"},
    {9, "Invalid address"},
    {-1, nullptr},
};

const LOOKUP_ITEM socks4_rep_names[] = {
    {90, "request granted (succeeded)"},
    {91, "request rejected or failed"},
    {92, "cannot connect identd"},
    {93, "user id not matched"},
    {-1, nullptr},
};

// The numbers have gaps, so a row's position is not its code and lookup has to search.
const LOOKUP_ITEM socks5_auth_names[] = {
    {0, "NO-AUTH"}, {1, "GSSAPI"}, {2, "USERPASS"},   {3, "CHAP"},
    {5, "EAP"},     {8, "MAF"},    {255, "REJECTED"}, {-1, nullptr},
};

// Linear search up to the -1 row; the result is never null and can go straight into a %s.
const char* lookup(int num, const LOOKUP_ITEM* items) {
    for (; items->num != -1; ++items) {
        if (items->num == num) return items->str;
    }
    return "(unknown)";
}

const char* socks5_getauthname(int method) {
    return lookup(method, socks5_auth_names);
}

// Eight bytes are fixed: version, command, port and address. That leaves 248 for the user name and
// the optional host name, terminators included.
constexpr size_t SOCKS4_REQUEST_SIZE = 256;
// The longest SOCKS5 request or reply: header, a name of 255 bytes with its length, port.
constexpr size_t SOCKS5_MESSAGE_SIZE = 4 + 1 + 255 + 2;
// Ample for the largest packet: 3 bytes of version and lengths plus two fields of 255 make 513.
constexpr size_t USERPASS_SIZE = 1024;
// SOCKS5 stores the length of a name, user or password in a single byte.
constexpr size_t SOCKS5_FIELD_MAX = 255;
constexpr unsigned char SOCKS4_GRANTED = 90;
constexpr unsigned char SOCKS5_METHOD_NONE = 0;
constexpr unsigned char SOCKS5_METHOD_USERPASS = 2;
constexpr unsigned char SOCKS5_NO_METHOD = 255;

// High byte first, as the protocols require: port 1080 becomes 0x04 0x38. Returns the bytes
// written, so callers can add it to their offset.
size_t putPort(unsigned char* buf, int port) {
    buf[0] = static_cast<unsigned char>(port >> 8);
    buf[1] = static_cast<unsigned char>(port);
    return 2;
}

// Copies exactly len bytes without checking room. SOCKS4 callers count the terminator in len;
// SOCKS5 callers leave it out because a length byte goes before the text.
size_t putText(unsigned char* buf, const char* text, size_t len) {
    memcpy(buf, text, len);
    return len;
}

// A missing text passes, because a proxy that asks for no authentication needs neither user nor
// password.
bool longerThan(const char* text, size_t max) {
    return text != nullptr && strlen(text) > max;
}

// Relies on begin_socks5_relay having limited both credentials to 255 bytes; otherwise the length
// bytes would be cut off and buf could overflow.
int socks5_do_auth_userpass(proxy_t* proxy, proxy_deadline_t deadline) {
    if (proxy->relay_user == nullptr) {
        error("Cannot determine user name.\n");
        return PROXY_UNKNOWN_USER;
    }
    if (proxy->relay_passwd == nullptr) {
        // The user name is a credential too, so it stays out of the line.
        error("Cannot get password for user: %s\n", "(configured user)");
        return PROXY_UNKNOWN_PASSWORD;
    }
    debug("Make authentication packet\n");
    unsigned char buf[USERPASS_SIZE];
    const size_t userLen = strlen(proxy->relay_user);
    const size_t passLen = strlen(proxy->relay_passwd);
    size_t len = 0;
    // Version of the user-name/password exchange, which is numbered apart from SOCKS itself. User
    // "bob" with password "pw" gives 1, 3, "bob", 2, "pw": 8 bytes.
    buf[len++] = 1;
    buf[len++] = static_cast<unsigned char>(userLen);
    len += putText(buf + len, proxy->relay_user, userLen);
    buf[len++] = static_cast<unsigned char>(passLen);
    len += putText(buf + len, proxy->relay_passwd, passLen);
    debug("Send it and get answer\n");
    int rc = atomic_out(proxy, buf, len, deadline);
    // The credentials are wiped whether or not the send worked, and before the same buffer takes
    // the reply.
    explicit_bzero(buf, sizeof buf);
    if (rc == PROXY_OK) rc = atomic_in(proxy, buf, 2, deadline);
    if (rc != PROXY_OK) return rc;
    // The second byte is the status, and zero alone means accepted.
    return buf[1] == 0 ? PROXY_OK : PROXY_AUTH_FAILED;
}

// Offers both methods even if no credentials are configured; their absence matters only once the
// proxy picks user-name/password. When this returns PROXY_OK, the proxy is ready for the connect
// request.
int socks5_choose_method(proxy_t* proxy, proxy_deadline_t deadline) {
    const unsigned char offer[] = {5, 2, SOCKS5_METHOD_NONE, SOCKS5_METHOD_USERPASS};
    for (int i = 0; i < 2; ++i) {
        debug("available auth method[%d] = %s (0x%02x)\n", i, socks5_getauthname(offer[2 + i]),
              offer[2 + i]);
    }
    unsigned char reply[2];
    if (const int rc = atomic_out(proxy, offer, sizeof offer, deadline)) return rc;
    if (const int rc = atomic_in(proxy, reply, sizeof reply, deadline)) return rc;
    // 255 is the proxy's way of saying that it accepts none of the offered methods.
    if (reply[0] != 5 || reply[1] == SOCKS5_NO_METHOD) {
        error("No auth method accepted.\n");
        return PROXY_UNSUPPORTED_AUTH;
    }
    debug("auth method: %s\n", socks5_getauthname(reply[1]));
    if (reply[1] == SOCKS5_METHOD_NONE) return PROXY_OK;
    if (reply[1] != SOCKS5_METHOD_USERPASS) {
        error("Unsupported authentication method: %s\n", socks5_getauthname(reply[1]));
        return PROXY_UNSUPPORTED_AUTH;
    }
    const int rc = socks5_do_auth_userpass(proxy, deadline);
    if (rc != PROXY_OK) error("Authentication failed.\n");
    return rc;
}

// Reads the rest of the reply: the bound address, whose length its type gives.
int socks5_read_bound_address(proxy_t* proxy, unsigned char* reply, proxy_deadline_t deadline) {
    // The address itself is not used, but it has to be taken off the socket, or its bytes would be
    // read as the first data from the target host.
    switch (reply[3]) {
        case 1:
            // Four bytes of IPv4 address and two of port.
            return atomic_in(proxy, reply + 4, 6, deadline);
        case 3:
            if (const int rc = atomic_in(proxy, reply + 4, 1, deadline)) return rc;
            // The name's length byte comes first, then the name and the port. A length of 11 reads
            // 13 more bytes; the maximum of 255 ends at byte 262, exactly SOCKS5_MESSAGE_SIZE.
            return atomic_in(proxy, reply + 5, static_cast<size_t>(reply[4]) + 2, deadline);
        case 4:
            // Sixteen bytes of IPv6 address and two of port.
            return atomic_in(proxy, reply + 4, 18, deadline);
        default:
            error("Unknown address type in SOCKS reply: %d.\n", reply[3]);
            return PROXY_CANNOT_RELAY;
    }
}

}  // namespace

int begin_socks4_relay(proxy_t* proxy, const char* host, int port, in_addr addr) {
    debug("begin_sock4_relay(%s:%d)\n", host, port);
    // The request always carries a user field, so a missing name is refused; an empty one goes out
    // as a lone terminator.
    if (proxy->relay_user == nullptr) {
        error("Cannot determine user name.\n");
        return PROXY_UNKNOWN_USER;
    }
    const bool sendName = addr.s_addr == 0;
    // Both lengths include the terminating NUL, which is how SOCKS4 marks the end of its texts.
    const size_t userLen = strlen(proxy->relay_user) + 1;
    const size_t hostLen = sendName ? strlen(host) + 1 : 0;
    unsigned char buf[SOCKS4_REQUEST_SIZE];
    if (userLen + hostLen > sizeof buf - 8) {
        error("SOCKS4 request does not fit in %d bytes.\n", static_cast<int>(sizeof buf));
        return PROXY_CANNOT_RELAY;
    }
    size_t len = 0;
    buf[len++] = 4;
    buf[len++] = 1;
    len += putPort(buf + len, port);
    const unsigned char nameMarker[4] = {0, 0, 0, 1};
    // s_addr is already in network byte order and is copied as it is.
    memcpy(buf + len, sendName ? nameMarker : reinterpret_cast<unsigned char*>(&addr.s_addr), 4);
    len += 4;
    len += putText(buf + len, proxy->relay_user, userLen);
    if (sendName) len += putText(buf + len, host, hostLen);

    const proxy_deadline_t deadline = proxy_exchange_deadline();
    if (const int rc = atomic_out(proxy, buf, len, deadline)) return rc;
    // A SOCKS4 reply has a fixed 8 bytes, and reading all of them leaves the stream at the start
    // of the tunnelled data. The request is no longer needed, so its buffer is reused.
    if (const int rc = atomic_in(proxy, buf, 8, deadline)) return rc;
    if (buf[1] != SOCKS4_GRANTED) {
        error("Got error response: %d: '%s'.\n", buf[1], lookup(buf[1], socks4_rep_names));
        return PROXY_CANNOT_RELAY;
    }
    return PROXY_OK;
}

int begin_socks5_relay(proxy_t* proxy, const char* host, int port, in_addr addr) {
    debug("begin_socks5_relay(%s:%d)\n", host, port);
    const bool sendName = addr.s_addr == 0;
    if (sendName && strlen(host) > SOCKS5_FIELD_MAX) {
        error("Host name too long for SOCKS5.\n");
        return PROXY_CANNOT_RELAY;
    }
    // Checked before anything is sent, because socks5_do_auth_userpass writes these lengths into
    // single bytes.
    if (longerThan(proxy->relay_user, SOCKS5_FIELD_MAX) ||
        longerThan(proxy->relay_passwd, SOCKS5_FIELD_MAX)) {
        error("User name or password too long for SOCKS5.\n");
        return PROXY_CANNOT_AUTH;
    }
    // One deadline covers method choice, authentication, request and reply, so a slow proxy does
    // not get fresh time for each step.
    const proxy_deadline_t deadline = proxy_exchange_deadline();
    if (const int rc = socks5_choose_method(proxy, deadline)) return rc;

    unsigned char buf[SOCKS5_MESSAGE_SIZE];
    size_t len = 0;
    // Version 5, command 1 (connect) and a reserved zero byte.
    buf[len++] = 5;
    buf[len++] = 1;
    buf[len++] = 0;
    // Address type 3 is a name with a length byte, type 1 a plain IPv4 address. With "example.org"
    // the request takes 4 + 1 + 11 + 2 = 18 bytes.
    if (sendName) {
        const size_t hostLen = strlen(host);
        buf[len++] = 3;
        buf[len++] = static_cast<unsigned char>(hostLen);
        len += putText(buf + len, host, hostLen);
    } else {
        buf[len++] = 1;
        memcpy(buf + len, &addr.s_addr, 4);
        len += 4;
    }
    len += putPort(buf + len, port);
    if (const int rc = atomic_out(proxy, buf, len, deadline)) return rc;

    unsigned char reply[SOCKS5_MESSAGE_SIZE];
    // Just the fixed part is read here, since its fourth byte decides how much follows.
    if (const int rc = atomic_in(proxy, reply, 4, deadline)) return rc;
    if (reply[1] != 0) {
        error("Got error response from SOCKS server: %d (%s).\n", reply[1],
              lookup(reply[1], socks5_rep_names));
        return PROXY_CANNOT_RELAY;
    }
    return socks5_read_bound_address(proxy, reply, deadline);
}
