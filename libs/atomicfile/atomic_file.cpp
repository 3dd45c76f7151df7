/*
 * Replaces a file as a whole: data collects in a buffer, goes to a locked temporary beside the
 * target, is synced and then renamed over it, so the target name shows either the old content or
 * the new. The constructor opens the temporary, writes and copies fill it by way of flush, and a
 * commit finishes it. The failed_ flag is never cleared once set and stops later steps;
 * destruction without a commit removes the temporary.
 */
#include "atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kBufferSize = 1 << 20;

std::atomic<atomic_file_hook_t> testHook{nullptr};
std::atomic<bool> durable{true};

void reach(AtomicFileStep step, size_t written) {
    atomic_file_hook_t hook = testHook.load(std::memory_order_relaxed);
    if (hook != nullptr) hook(step, written);
}

// Carries on after a short write and retries one interrupted by a signal. On false, part of the
// data may already be in the file.
bool writeAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The directory part of `path`, "." when it has none.
std::string directoryOf(const char* path) {
    const char* slash = strrchr(path, '/');
    if (slash == nullptr) return ".";
    // For "/name" the part before the slash is empty, which is no valid path, so the root is
    // returned by itself.
    if (slash == path) return "/";
    return std::string(path, slash);
}

void syncDirectory(const char* path) {
    int dir = open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    // The rename is already visible; a failure here only weakens durability
    // across a power loss, so it is not reported as a failed replacement.
    (void)syncFile(dir);
    close(dir);
}

// True for "<base>.tmp.XXXXXX", the names temporaries of `base` get.
bool isTemporaryOf(const char* name, const std::string& base) {
    static const char kInfix[] = ".tmp.";
    const size_t infix = sizeof kInfix - 1;
    const size_t length = strlen(name);
    // The suffix is 5 + 6 = 11 characters, so for the base "a.ini" only names of 16 characters
    // pass. The length is tested first because the comparisons below read that many bytes of name.
    if (length != base.size() + infix + 6 || base.compare(0, base.size(), name, base.size()) != 0)
        return false;
    if (memcmp(name + base.size(), kInfix, infix) != 0) return false;
    for (const char* p = name + base.size() + infix; *p != '\0'; ++p)
        if (!isalnum(static_cast<unsigned char>(*p))) return false;
    return true;
}

}  // namespace

void removeLeftoverTemporaries(const char* target) {
    if (target == nullptr || *target == '\0') return;
    const std::string directory = directoryOf(target);
    const char* slash = strrchr(target, '/');
    const std::string base = slash != nullptr ? slash + 1 : target;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return;
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, base)) continue;
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO with a matching name
        // from blocking the open; the regular-file test below then rejects it.
        const int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st;
        // A writer that is alive holds its lock; a killed one left the file unlocked.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirFd, entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

AtomicFile::AtomicFile(const char* target)
    : target_(nullptr),
      tempPath_(nullptr),
      fd_(-1),
      failed_(true),
      buffer_(nullptr),
      buffered_(0),
      written_(0) {
    // The early returns leave failed_ true, so an object without a target or memory refuses every
    // write, and the destructor can still free whatever was allocated.
    if (target == nullptr || *target == '\0') return;
    static const char kSuffix[] = ".tmp.XXXXXX";
    size_t length = strlen(target);
    target_ = strdup(target);
    tempPath_ = static_cast<char*>(malloc(length + sizeof kSuffix));
    buffer_ = static_cast<unsigned char*>(malloc(kBufferSize));
    if (target_ == nullptr || tempPath_ == nullptr || buffer_ == nullptr) return;
    memcpy(tempPath_, target, length);
    memcpy(tempPath_ + length, kSuffix, sizeof kSuffix);
    // Runs before mkostemp, so this object's own temporary does not exist yet, and it clears what
    // killed writers left for the same target.
    removeLeftoverTemporaries(target);
    fd_ = mkostemp(tempPath_, O_CLOEXEC);  // mode 0600
    // Locked while this process lives: a locked temporary is never taken
    // for a leftover of a killed writer.
    if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        close(fd_);
        unlink(tempPath_);
        fd_ = -1;
    }
    failed_ = fd_ < 0;
}

// An open fd_ means the temporary is still owned here. A successful commit sets it to -1, so the
// renamed file is left alone.
AtomicFile::~AtomicFile() {
    if (fd_ >= 0) {
        close(fd_);
        unlink(tempPath_);
    }
    free(buffer_);
    free(tempPath_);
    free(target_);
}

bool AtomicFile::flush() {
    if (failed_) return false;
    if (buffered_ == 0) return true;
    if (!writeAll(fd_, buffer_, buffered_)) {
        failed_ = true;
        return false;
    }
    written_ += buffered_;
    buffered_ = 0;
    reach(AtomicFileStep::Wrote, written_);
    return true;
}

// A full buffer is flushed only when more data arrives, so true means accepted, not written: a
// disk error may show up only at a later call or at the commit.
bool AtomicFile::write(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    while (size > 0 && !failed_) {
        if (buffered_ == kBufferSize && !flush()) break;
        size_t take = kBufferSize - buffered_;
        if (take > size) take = size;
        memcpy(buffer_ + buffered_, bytes, take);
        buffered_ += take;
        bytes += take;
        size -= take;
    }
    return ok();
}

// Each round flushes first because pread fills buffer_ from its start and would overwrite pending
// bytes. The last chunk stays buffered. A source that ends before length bytes counts as a
// failure, and its file offset is not moved.
bool AtomicFile::copyFrom(int source, off_t from, off_t length) {
    while (length > 0 && flush()) {
        size_t want =
            length < static_cast<off_t>(kBufferSize) ? static_cast<size_t>(length) : kBufferSize;
        ssize_t n = pread(source, buffer_, want, from);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            break;
        }
        buffered_ = static_cast<size_t>(n);
        from += n;
        length -= n;
    }
    return ok();
}

bool AtomicFile::syncAndRename(bool closeFirst) {
    if (!flush()) return false;
    failed_ = true;  // from here on, nothing more may be written
    // The data must reach the disk before the rename; otherwise a power loss could leave the
    // target name on incomplete content.
    if (syncFile(fd_) != 0) return false;
    if (closeFirst) {
        int fd = fd_;
        // Cleared before close so that the destructor cannot close the number again. The
        // destructor then no longer unlinks the temporary either, so the failure paths here do it.
        fd_ = -1;
        if (close(fd) != 0) {
            unlink(tempPath_);
            return false;
        }
    }
    reach(AtomicFileStep::Synced, written_);
    if (rename(tempPath_, target_) != 0) {
        if (closeFirst) unlink(tempPath_);
        return false;
    }
    reach(AtomicFileStep::Renamed, written_);
    syncDirectory(target_);
    return true;
}

// The descriptor returned refers to the new target file and still holds the lock taken in the
// constructor. On failure the destructor cleans up.
int AtomicFile::commit() {
    if (!syncAndRename(false)) return -1;
    int fd = fd_;
    fd_ = -1;  // the temporary name is gone and the descriptor is the caller's
    return fd;
}

int AtomicFile::commitAndClose() {
    return syncAndRename(true) ? 0 : -1;
}

// Creates each level in turn: "a/b" makes "a", then "a/b". Starting at 1 keeps a leading slash
// from giving an empty path. Existing directories are accepted and keep their mode.
int makePrivateDirectories(const char* path) {
    if (path == nullptr || *path == '\0') return -1;
    std::string prefix(path);
    for (size_t i = 1; i <= prefix.size(); ++i) {
        if (i < prefix.size() && prefix[i] != '/') continue;
        std::string part = prefix.substr(0, i);
        if (mkdir(part.c_str(), 0700) == 0) continue;
        struct stat st;
        if (errno != EEXIST || stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    }
    return 0;
}

// With syncing off it returns 0, so callers go on as after a successful fsync.
int syncFile(int fd) {
    return durable.load(std::memory_order_relaxed) ? fsync(fd) : 0;
}

void setAtomicFileDurable(bool sync) {
    durable.store(sync, std::memory_order_relaxed);
}

void setAtomicFileTestHook(atomic_file_hook_t hook) {
    testHook.store(hook, std::memory_order_relaxed);
}
