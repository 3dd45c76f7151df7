// The download of a body into a file, through a temporary file beside it.
#include "atomic_file.h"
#include "transfer.h"

namespace {

// Where the body goes while it arrives.
struct DlFileSink {
    AtomicFile* file = nullptr;
    size_t written = 0;
    size_t maxSize = 0;
    bool tooLarge = false;
    bool writeFailed = false;
};

// libcurl write callback; returning less than the piece aborts the transfer.
size_t writeBody(char* data, size_t size, size_t count, void* userData) {
    auto* sink = static_cast<DlFileSink*>(userData);
    const size_t n = size * count;
    if (n > sink->maxSize - sink->written) {
        sink->tooLarge = true;
        return 0;
    }
    if (!sink->file->write(data, n)) {
        sink->writeFailed = true;
        return 0;
    }
    sink->written += n;
    return n;
}

CURLcode performInto(CURL* curl, DlFileSink* sink) {
    CURLcode result = curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    if (result == CURLE_OK) result = curl_easy_setopt(curl, CURLOPT_WRITEDATA, sink);
    if (result == CURLE_OK) {
        result = curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                                  static_cast<curl_off_t>(sink->maxSize));
    }
    return result == CURLE_OK ? curl_easy_perform(curl) : result;
}

int statusOf(CURLcode result, const DlFileSink& sink) {
    if (sink.tooLarge || result == CURLE_FILESIZE_EXCEEDED) return DL_TOO_LARGE;
    if (sink.writeFailed) return DL_WRONG_FILE;
    return result == CURLE_OK ? DL_OK : DL_DOWNLOAD_ERROR;
}

}  // namespace

int dlDownload(const char* url, const char* path, const char* proxy, proxy_type_t proxyType,
               size_t maxSize, const DlTimeLimits& limits) {
    if (url == nullptr || path == nullptr) return DL_WRONG_DATA;
    CURL* curl = dlOpenTransfer(url, proxy, proxyType, limits);
    if (curl == nullptr) return DL_CURL_INIT_ERROR;
    AtomicFile file(path);
    if (!file.ok()) {
        curl_easy_cleanup(curl);
        return DL_WRONG_FILE;
    }
    DlFileSink sink;
    sink.file = &file;
    sink.maxSize = maxSize;
    int status = statusOf(performInto(curl, &sink), sink);
    curl_easy_cleanup(curl);
    // The temporary file replaces the old one only after a whole download.
    if (status == DL_OK && file.commitAndClose() != 0) status = DL_WRONG_FILE;
    return status;
}

int DovDlDownload(const char* url, const char* path, const char* proxy, proxy_type_t proxyType,
                  size_t maxSize) {
    return dlDownload(url, path, proxy, proxyType, maxSize, DlTimeLimits{});
}
