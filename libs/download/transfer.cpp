/*
 * Builds a libcurl easy handle that is ready for its caller's own callbacks and curl_easy_perform.
 * The options are set in one chain that stops at the first refusal, with the proxy choice as its
 * last link. The caller gets either a fully configured handle, which it must clean up, or NULL
 * with nothing left to free.
 */
#include "transfer.h"

namespace {

constexpr const char* kAllowedProtocols = "http,https";

// Without CONNECT header suppression, a proxy's answer to CONNECT would reach the header callback
// before the server's, and getStatusCode would take its status from there.
bool setProxy(CURL* curl, const char* proxy, proxy_type_t proxyType) {
    // CURLPROXY_HTTP is 0, so a negative value has to mark the types that go direct.
    long curlType = -1;
    switch (proxyType) {
        case PROXY_TYPE_HTTP:
            curlType = CURLPROXY_HTTP;
            break;
        case PROXY_TYPE_SOCKS4:
            curlType = CURLPROXY_SOCKS4;
            break;
        case PROXY_TYPE_SOCKS5:
            curlType = CURLPROXY_SOCKS5;
            break;
        default:
            break;  // SOCKS4a and anything else: direct
    }
    if (proxy == nullptr || curlType < 0) {
        // An empty proxy also keeps libcurl from taking one from the environment.
        return curl_easy_setopt(curl, CURLOPT_PROXY, "") == CURLE_OK;
    }
    // An empty exception list keeps a no_proxy environment from bypassing it.
    return curl_easy_setopt(curl, CURLOPT_PROXY, proxy) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_PROXYTYPE, curlType) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_NOPROXY, "") == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK;
}

}  // namespace

CURL* dlOpenTransfer(const char* url, const char* proxy, proxy_type_t proxyType,
                     const DlTimeLimits& limits) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return nullptr;
    // NOSIGNAL keeps libcurl from using signals for timeouts, which would not work with transfers
    // on several threads.
    bool ok = curl_easy_setopt(curl, CURLOPT_URL, url) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.totalSeconds) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK &&
              setProxy(curl, proxy, proxyType);
    if (!ok) {
        curl_easy_cleanup(curl);
        return nullptr;
    }
    return curl;
}
