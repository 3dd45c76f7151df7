// HTTP CONNECT tunnel with Basic authentication and redirects.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base64.h"
#include "diag.h"
#include "proxy_io.h"
#include "proxy_relays.h"

namespace {

constexpr size_t LINE_SIZE = 1024;
constexpr size_t REQUEST_SIZE = 4094;
constexpr size_t CREDENTIALS_SIZE = 1024;
// Base64 turns each started group of 3 bytes into 4 characters: 1026 / 3 * 4 is 1368, and one more
// for the terminating zero makes 1369.
constexpr size_t ENCODED_SIZE = (CREDENTIALS_SIZE + 2) / 3 * 4 + 1;
// The 64 extra bytes cover the field name, the scheme and the line end, 29 characters together.
constexpr size_t AUTH_LINE_SIZE = ENCODED_SIZE + 64;
constexpr int DEFAULT_REDIRECT_PORT = 80;

// NULL counts as having none, since user and password are optional.
bool hasLineBreak(const char* text) {
    return text != nullptr && strpbrk(text, "\r\n") != nullptr;
}

// Writes the "Proxy-Authorization" line for the configured user and password.
int basic_auth(const proxy_t* proxy, char* line, size_t size) {
    debug("Basic authorization\n");
    if (proxy->relay_user == nullptr) return PROXY_UNKNOWN_USER;
    if (proxy->relay_passwd == nullptr) return PROXY_UNKNOWN_PASSWORD;
    char plain[CREDENTIALS_SIZE];
    char encoded[ENCODED_SIZE];
    int result = PROXY_CANNOT_AUTH;
    const int plainLen =
        snprintf(plain, sizeof plain, "%s:%s", proxy->relay_user, proxy->relay_passwd);
    // snprintf returns the length it needed, so a value of 1024 or more means the credentials were
    // cut. They are then refused rather than sent incomplete.
    if (plainLen >= 0 && static_cast<size_t>(plainLen) < sizeof plain) {
        const int encodedLen = base64_encode(reinterpret_cast<unsigned char*>(plain), plainLen,
                                             reinterpret_cast<unsigned char*>(encoded),
                                             static_cast<int>(sizeof encoded) - 1, 0);
        encoded[encodedLen] = '\0';
        const int lineLen = snprintf(line, size, "Proxy-Authorization: Basic %s\r\n", encoded);
        if (lineLen >= 0 && static_cast<size_t>(lineLen) < size) result = PROXY_OK;
    }
    // Reached on success and failure alike, so the readable password does not stay on the stack.
    explicit_bzero(plain, sizeof plain);
    explicit_bzero(encoded, sizeof encoded);
    return result;
}

// One header line: 1 for a line, 0 at the blank line, -1 when reading failed
// (a receive error, a time-out or the end of the stream).
int readHeaderLine(int fd, char* line, proxy_deadline_t deadline) {
    // The buffer must hold LINE_SIZE bytes, as its real size is not known here. Only a bare CR LF
    // counts as the blank line.
    if (line_input(fd, line, LINE_SIZE, deadline) <= 0) return -1;
    return strcmp(line, "\r\n") == 0 ? 0 : 1;
}

// Takes the next proxy from a lower-cased "location: " line: the URL's host
// (ending at "/", ":", CR or LF) and its port (80 when there is none).
int takeLocation(proxy_t* proxy, const char* line) {
    const char* start = strstr(line, "//");
    if (start == nullptr) return PROXY_CANNOT_RELAY;
    start += 2;
    const size_t hostLen = strcspn(start, "/:\r\n");
    if (hostLen == 0) return PROXY_CANNOT_RELAY;
    long port = DEFAULT_REDIRECT_PORT;
    if (start[hostLen] == ':') {
        const char* digits = start + hostLen + 1;
        // strtol would also accept leading spaces or a sign, so the first character has to be a
        // digit.
        if (!isdigit(static_cast<unsigned char>(*digits))) return PROXY_CANNOT_RELAY;
        char* after = nullptr;
        port = strtol(digits, &after, 10);
        const bool portEnds = *after == '/' || *after == '\r' || *after == '\n' || *after == '\0';
        if (!valid_port(port) || !portEnds) return PROXY_CANNOT_RELAY;
    }
    char* host = strndup(start, hostLen);
    if (host == nullptr) return PROXY_CANNOT_RELAY;
    free(proxy->relay_host);
    proxy->relay_host = host;
    proxy->relay_port = static_cast<int>(port);
    return PROXY_OK;
}

// Reads on to the end of the headers, so a second location line replaces the first. PROXY_RETRY
// makes connectHttp close this socket and connect to the host now in the record.
int followRedirect(proxy_t* proxy, char* line, proxy_deadline_t deadline) {
    while (readHeaderLine(proxy->remotefd, line, deadline) > 0) {
        downcase(line);
        if (!expect(line, "location: ")) continue;
        if (takeLocation(proxy, line) != PROXY_OK) return PROXY_CANNOT_RELAY;
    }
    return PROXY_RETRY;
}

// The remaining header lines must be consumed, or the user of the tunnel would receive them as
// data from the destination. A stream that ends before the blank line is a failure.
int skipHeaders(proxy_t* proxy, char* line, proxy_deadline_t deadline) {
    debug("connected, start user session.\n");
    int rc;
    while ((rc = readHeaderLine(proxy->remotefd, line, deadline)) > 0) {
    }
    if (rc == 0) return PROXY_OK;
    error("Can't skip response headers\n");
    return PROXY_CANNOT_AUTH;
}

// Looks for a Basic challenge in `field`; on finding one the next attempt sends credentials.
int readChallenge(proxy_t* proxy, const char* field, char* line, proxy_deadline_t deadline) {
    // Credentials were already sent with this request, so another challenge means they were
    // refused, and asking again would repeat without end.
    if (proxy->auth_type != PROXY_AUTH_NONE) {
        error("Authentication failed.\n");
        return PROXY_CANNOT_AUTH;
    }
    bool basicFound = false;
    while (readHeaderLine(proxy->remotefd, line, deadline) > 0) {
        downcase(line);
        if (!expect(line, field)) continue;
        char* scheme = line + strlen(field);
        scheme += strspn(scheme, " \t");
        // The line end is cut off first so that it cannot become part of the scheme or of what
        // follows it.
        scheme[strcspn(scheme, "\r\n")] = '\0';
        char* realm = cut_token(scheme, " \t");
        if (*scheme == '\0' || realm == nullptr) {
            error("Invalid format of %s field.", field);
            return PROXY_CANNOT_RELAY;
        }
        // The comparison can be in lower case because downcase has already run over the line.
        if (strcmp(scheme, "basic") != 0) {
            error("Unsupported authentication type: %s", scheme);
            return PROXY_UNSUPPORTED_AUTH;
        }
        cut_token(realm, " \t");
        if (*realm == '\0') {
            error("Invalid format of %s field.", field);
            return PROXY_CANNOT_RELAY;
        }
        basicFound = true;
    }
    if (!basicFound) {
        error("Can't find %s in response header.", field);
        return PROXY_CANNOT_AUTH;
    }
    // Set only after the headers have been read. This change is what connectHttp looks for to tell
    // the retry from a redirect, and what makes the next begin_http_relay add the authorization
    // line.
    proxy->auth_type = PROXY_AUTH_BASIC;
    return PROXY_RETRY;
}

// The decimal status after the first space; 0 when there is none.
int statusCode(const char* text) {
    // strtol stops at the space in "302 Found" and gives 302. A value outside 1..999 becomes 0,
    // which the caller's switch treats like any other unhandled status.
    const long code = strtol(text, nullptr, 10);
    return code > 0 && code < 1000 ? static_cast<int>(code) : 0;
}

}  // namespace

// Runs one CONNECT exchange on the socket already open in remotefd. PROXY_OK means the tunnel
// stands; PROXY_RETRY means the record was prepared for another attempt on a new connection. The
// socket is never closed here, which is left to the caller.
int begin_http_relay(proxy_t* proxy, const char* host, int port) {
    debug("begin_http_relay(%s:%d)\n", host, port);
    // These strings go into the request as they are, and a line break in one would end its line
    // early and start another header.
    if (hasLineBreak(host) || hasLineBreak(proxy->relay_user) ||
        hasLineBreak(proxy->relay_passwd)) {
        error("Host or credentials hold a line break.\n");
        return PROXY_CANNOT_RELAY;
    }
    // One deadline covers the sending and every line read, so a proxy that answers slowly line by
    // line cannot extend the wait.
    const proxy_deadline_t deadline = proxy_exchange_deadline();
    // Stays empty without credentials, so the request is the CONNECT line and the blank line.
    // Otherwise basic_auth fills it with a line that brings its own line end.
    char authLine[AUTH_LINE_SIZE] = "";
    if (proxy->auth_type == PROXY_AUTH_BASIC &&
        basic_auth(proxy, authLine, sizeof authLine) != PROXY_OK) {
        return PROXY_CANNOT_RELAY;
    }
    char request[REQUEST_SIZE];
    const int sent = sendf(proxy->remotefd, deadline, request, sizeof request,
                           "CONNECT %s:%d HTTP/1.0\r\n%s\r\n", host, port, authLine);
    // Done before the result is tested, so the credentials are wiped from it whether or not the
    // sending worked.
    explicit_bzero(authLine, sizeof authLine);
    if (sent != PROXY_OK) return PROXY_CANNOT_RELAY;

    char line[LINE_SIZE];
    if (line_input(proxy->remotefd, line, sizeof line, deadline) < 0) {
        error("failed to read http response.\n");
        return PROXY_CANNOT_RELAY;
    }
    const char* space = strchr(line, ' ');
    if (space == nullptr) {
        line[strcspn(line, "\r\n")] = '\0';
        error("Unexpected http response: '%s'.\n", line);
        return PROXY_CANNOT_RELAY;
    }
    // The status is taken from line before the branches reuse that buffer for the following
    // headers. In "HTTP/1.0 200 OK" the number starts right after the first space.
    switch (statusCode(space + 1)) {
        case 200:
            return skipHeaders(proxy, line, deadline);
        case 302:
            return followRedirect(proxy, line, deadline);
        case 401:
            return readChallenge(proxy, "WWW-Authenticate:", line, deadline);
        case 407:
            return readChallenge(proxy, "Proxy-Authenticate:", line, deadline);
        default:
            error("http proxy is not allowed.\n");
            return PROXY_CANNOT_AUTH;
    }
}
