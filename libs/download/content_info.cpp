// The header-only request.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "header_readers.h"
#include "transfer.h"

namespace {

constexpr size_t kHeaderBufferSize = 10240;

// The answer's header lines, kept up to bufTotalSize bytes. The zero-filled
// allocation has one byte more, so the text stays terminated.
struct TDlBuffer {
    char* data;
    size_t bufTotalSize;
    size_t bufCurrentSize;
};

// libcurl header callback: appends a piece when it fits whole, drops it
// otherwise (a later, smaller piece may still fit); the transfer goes on.
size_t DlWriter(char* data, size_t size, size_t count, void* userData) {
    auto* buffer = static_cast<TDlBuffer*>(userData);
    if (buffer == nullptr || size == 0) return 0;
    const size_t n = size * count;
    if (n <= buffer->bufTotalSize - buffer->bufCurrentSize) {
        memcpy(buffer->data + buffer->bufCurrentSize, data, n);
        buffer->bufCurrentSize += n;
    }
    return n;
}

void fillInfo(std::string_view header, TContentInfo* info) {
    *info = TContentInfo{};
    info->statusCode = getStatusCode(header);
    if (info->statusCode != 200) return;
    info->lastModified = getModificationDate(header);
    info->mimeType = getMimeType(header);
    info->size = getContentLength(header);
}

}  // namespace

int dlGetContentInfo(const char* url, TContentInfo* info, const char* proxy, proxy_type_t proxyType,
                     const DlTimeLimits& limits) {
    if (url == nullptr || info == nullptr) return DL_WRONG_DATA;
    CURL* curl = dlOpenTransfer(url, proxy, proxyType, limits);
    if (curl == nullptr) return DL_CURL_INIT_ERROR;
    TDlBuffer buffer{static_cast<char*>(calloc(kHeaderBufferSize + 1, 1)), kHeaderBufferSize, 0};
    if (buffer.data == nullptr) {
        curl_easy_cleanup(curl);
        return DL_CURL_INIT_ERROR;
    }
    CURLcode result = curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (result == CURLE_OK) result = curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, DlWriter);
    if (result == CURLE_OK) result = curl_easy_setopt(curl, CURLOPT_HEADERDATA, &buffer);
    if (result == CURLE_OK) result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (result == CURLE_OK) fillInfo(std::string_view(buffer.data, buffer.bufCurrentSize), info);
    free(buffer.data);
    return result == CURLE_OK ? DL_OK : DL_DOWNLOAD_ERROR;
}

int DovDlGetContentInfo(const char* url, TContentInfo* info, const char* proxy,
                        proxy_type_t proxyType) {
    return dlGetContentInfo(url, info, proxy, proxyType, DlTimeLimits{});
}
