// HTTP downloads over libcurl: a header-only request that reports a
// resource's status, type, date and length, and a download into a file.
// Calls block their thread (at most about 60 seconds) and share no state, so
// any number may run at once on different threads after DovDlGlobalInit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "proxy.h"

enum TDovDlStatus {
    DL_OK = 0,
    DL_CURL_INIT_ERROR = 1,  // libcurl or a transfer handle could not be set up
    DL_WRONG_FILE = 2,       // the target file could not be created or written
    DL_DOWNLOAD_ERROR = 3,   // the transfer failed (refused, timed out, not http/https)
    DL_WRONG_DATA = 4,       // a required argument is missing
    DL_TOO_LARGE = 5,        // the body is larger than the caller's limit
};

enum TMimeType {
    mtUnknown = 0,
    mtImageJpeg = 1,
    mtImagePng = 2,
    mtImageGif = 3,
};

struct TContentInfo {
    uint32_t statusCode;  // HTTP status; 0 when no status line was found
    TMimeType mimeType;   // from Content-Type
    time_t lastModified;  // from Last-Modified, seconds since 1970 UTC; 0 when absent
    uint32_t size;        // from Content-Length; 0 when absent
};

// The largest picture DovDlDownload is asked to fetch.
constexpr size_t DL_PICTURE_SIZE_LIMIT = 2 * 1024 * 1024;

// Once at start-up, before any transfer; DL_CURL_INIT_ERROR on failure.
int DovDlGlobalInit();
// Once at exit, while no transfer runs.
void DovDlGlobalFree();

// Asks for the headers of `url` (http or https only). `proxy` is
// "[user:password@]host:port" or NULL; only the HTTP, SOCKS4 and SOCKS5 types
// use it, any other type goes direct. Type, date and size are filled only for
// status 200. On failure `info` is left as it was.
int DovDlGetContentInfo(const char* url, TContentInfo* info, const char* proxy,
                        proxy_type_t proxyType);

// Downloads the body of `url` into `path`, whatever the HTTP status. The body
// goes to a temporary file beside `path` that replaces it only on success; on
// any failure the file at `path` is left as it was. A body of more than
// `maxSize` bytes is abandoned with DL_TOO_LARGE.
int DovDlDownload(const char* url, const char* path, const char* proxy, proxy_type_t proxyType,
                  size_t maxSize);
