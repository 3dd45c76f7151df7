// The download of a body into a file, through a temporary file beside it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "transfer.h"

namespace {

// Where the body goes while it arrives.
struct DlFileSink {
    int fd = -1;
    size_t written = 0;
    size_t maxSize = 0;
    bool tooLarge = false;
    bool writeFailed = false;
};

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// libcurl write callback; returning less than the piece aborts the transfer.
size_t writeBody(char* data, size_t size, size_t count, void* userData) {
    auto* sink = static_cast<DlFileSink*>(userData);
    const size_t n = size * count;
    if (n > sink->maxSize - sink->written) {
        sink->tooLarge = true;
        return 0;
    }
    if (!writeAll(sink->fd, data, n)) {
        sink->writeFailed = true;
        return 0;
    }
    sink->written += n;
    return n;
}

// "<directory of path>/.kivdl-XXXXXX", the template for mkostemp.
std::string temporaryTemplate(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    return directory + ".kivdl-XXXXXX";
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
    std::string temporary = temporaryTemplate(path);
    DlFileSink sink;
    sink.maxSize = maxSize;
    sink.fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (sink.fd < 0) {
        curl_easy_cleanup(curl);
        return DL_WRONG_FILE;
    }
    int status = statusOf(performInto(curl, &sink), sink);
    curl_easy_cleanup(curl);
    // The file must be whole on disk before it replaces the old one.
    if (status == DL_OK && fsync(sink.fd) != 0) status = DL_WRONG_FILE;
    if (close(sink.fd) != 0 && status == DL_OK) status = DL_WRONG_FILE;
    if (status == DL_OK && rename(temporary.c_str(), path) != 0) status = DL_WRONG_FILE;
    if (status != DL_OK) unlink(temporary.c_str());
    return status;
}

int DovDlDownload(const char* url, const char* path, const char* proxy, proxy_type_t proxyType,
                  size_t maxSize) {
    return dlDownload(url, path, proxy, proxyType, maxSize, DlTimeLimits{});
}
