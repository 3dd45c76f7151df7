// Running a piece of a test in a forked child process, for cases that kill
// the process or limit its resources.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace kivtest {

struct ChildOutcome {
    bool exited = false;  // ended by _exit, with exitCode
    int exitCode = -1;
    int signal = 0;  // the signal that ended it, 0 when it exited
};

// Forks, runs `body` in the child and ends it with body's result as its exit
// code. Waits at most `limit`; a child still running then is killed.
ChildOutcome runInChild(const std::function<int()>& body,
                        std::chrono::milliseconds limit = std::chrono::seconds(60));

// runInChild for a child whose files cannot grow past `maxFileSize` bytes: a
// write beyond it fails with EFBIG, as on a full disk, instead of raising
// SIGXFSZ. A child that cannot set the limit up exits with 99.
ChildOutcome runWithFileSizeLimit(size_t maxFileSize, const std::function<int()>& body);

}  // namespace kivtest
