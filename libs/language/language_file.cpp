// Reading a language file from disk into a table.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <vector>

#include "language.h"

namespace {

// Reads exactly `size` bytes; false on an error or a short file.
bool readWhole(int fd, char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

TLang* dovLanguageOpenLangFile(const char* path) {
    if (path == nullptr) return nullptr;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    TLang* lang = nullptr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        try {
            std::vector<char> image(static_cast<size_t>(info.st_size));
            if (readWhole(fd, image.data(), image.size())) {
                lang = dovLanguageParse(image.data(), image.size());
            }
        } catch (const std::bad_alloc&) {
            lang = nullptr;
        }
    }
    close(fd);
    return lang;
}
