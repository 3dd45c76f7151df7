/*
 * Process-wide libcurl set-up and tear-down, reporting set-up as a download status.
 */
#include <curl/curl.h>

#include "download.h"

int DovDlGlobalInit() {
    return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK ? DL_OK : DL_CURL_INIT_ERROR;
}

void DovDlGlobalFree() {
    curl_global_cleanup();
}
