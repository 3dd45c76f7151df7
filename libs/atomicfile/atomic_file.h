// Whole-file replacement for the files that hold the user's data. The new
// contents go to a temporary file in the target's directory, which is synced
// and renamed over the target; the directory is synced after the rename. A
// crash, a kill or a full disk at any moment leaves either the old file or the
// new one, each whole; a temporary left by a killed process is removed the
// next time the file is opened or replaced.
#pragma once

#include <sys/types.h>

#include <cstddef>

class AtomicFile {
  public:
    // Creates the temporary file (mode 0600) beside `target`; check ok().
    explicit AtomicFile(const char* target);
    ~AtomicFile();  // removes the temporary file unless it was committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False as soon as any step has failed; every later call then fails too.
    bool ok() const { return failed_ == false; }

    // Buffered writes of the new contents.
    bool write(const void* data, size_t size);
    // Copies `length` bytes at offset `from` of the open file `source`.
    bool copyFrom(int source, off_t from, off_t length);

    // Flushes, syncs and renames the temporary file over the target, then
    // syncs the directory. Returns the descriptor of the new file, open for
    // reading and writing, which the caller now owns (or closes), or -1 with
    // the target untouched.
    int commit();
    // The same for a caller that does not keep the file open: the descriptor
    // is closed, and the close checked, before the rename. 0 or -1.
    int commitAndClose();

  private:
    bool flush();
    bool syncAndRename(bool closeFirst);

    char* target_;
    char* tempPath_;
    int fd_;
    bool failed_;
    unsigned char* buffer_;
    size_t buffered_;
    size_t written_;
};

// Removes the temporaries of `target` that a killed process left behind
// ("<target>.tmp.XXXXXX" that no live writer holds locked). Called before
// every replacement and by the readers when they open their file.
void removeLeftoverTemporaries(const char* target);

// Creates each missing directory of `path` with mode 0700 (the files inside
// hold account data); existing directories are left as they are. 0 or -1.
int makePrivateDirectories(const char* path);

// fsync(fd), unless syncing is switched off. 0 or -1.
int syncFile(int fd);

// Fuzzing only: with false, nothing is synced to the disk (no power is lost
// under a fuzzer, and a sync per input would make it crawl).
void setAtomicFileDurable(bool sync);

// Test-only: a function called at each step of every replacement, so that a
// test can kill the process at a chosen moment. `written` is the number of
// bytes written to the temporary file so far.
enum class AtomicFileStep { Wrote, Synced, Renamed };
using atomic_file_hook_t = void (*)(AtomicFileStep step, size_t written);
void setAtomicFileTestHook(atomic_file_hook_t hook);
