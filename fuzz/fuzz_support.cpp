/*
 * Gives a process one lazily created directory, with paths, whole-file writes and a flat clean-up
 * built on it. The first call that needs the directory creates it and registers the exit handler,
 * which must empty it before rmdir because rmdir refuses a directory that still has entries.
 */
#include "fuzz_support.h"
#include <cstdint>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace fuzz {

namespace {

void remove_scratch() {
    clear_scratch();
    rmdir(scratch_dir().c_str());
}

}  // namespace

const std::string& scratch_dir() {
    // Never destroyed: the exit handler that removes the directory needs it.
    static const std::string* dir = [] {
        // In memory when the fuzz script offers a folder there (fuzz/run_all.sh).
        const char* base = getenv("KIV_FUZZ_SCRATCH");
        if (base == nullptr || *base == '\0') base = getenv("TMPDIR");
        auto* path =
            new std::string(std::string(base != nullptr ? base : "/tmp") + "/kiv-fuzz-XXXXXX");
        if (mkdtemp(path->data()) == nullptr) abort();
        if (atexit(remove_scratch) != 0) abort();
        return path;
    }();
    return *dir;
}

std::string scratch_path(const char* name) {
    return scratch_dir() + "/" + name;
}

bool write_file(const std::string& path, const uint8_t* data, size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    // A write may take fewer bytes than asked, so the loop goes on from done. An error or a zero
    // return leaves done short of size, which makes the result false.
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    close(fd);
    return done == size;
}

void clear_scratch() {
    DIR* dir = opendir(scratch_dir().c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        unlink((scratch_dir() + "/" + entry->d_name).c_str());
    }
    closedir(dir);
}

}  // namespace fuzz
