// Transfer set-up shared by the header request and the download, and the two
// transfers with their time limits as parameters (the public entry points use
// the defaults; tests shorten them).
#pragma once

#include <curl/curl.h>

#include "download.h"

struct DlTimeLimits {
    long totalSeconds = 60;
    long connectSeconds = 30;
};

// A new easy handle for `url` with the limits, http and https only, no
// redirections, and the proxy (or none); NULL when libcurl cannot make one.
CURL* dlOpenTransfer(const char* url, const char* proxy, proxy_type_t proxyType,
                     const DlTimeLimits& limits);

int dlGetContentInfo(const char* url, TContentInfo* info, const char* proxy, proxy_type_t proxyType,
                     const DlTimeLimits& limits);

int dlDownload(const char* url, const char* path, const char* proxy, proxy_type_t proxyType,
               size_t maxSize, const DlTimeLimits& limits);
