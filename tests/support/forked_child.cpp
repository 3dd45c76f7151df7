/*
 * Forks, runs a function in the child and turns the child's wait status into a ChildOutcome; a
 * variant first caps the size of the files the child may write. That cap is set inside the child,
 * so the test process keeps its own limits.
 */
#include "forked_child.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace kivtest {

namespace {
constexpr int kChildSetupFailed = 99;
}  // namespace

ChildOutcome runInChild(const std::function<int()>& body, std::chrono::milliseconds limit) {
    ChildOutcome outcome;
    pid_t pid = fork();
    // A failed fork shows as the defaults: not exited, exit code -1, signal 0.
    if (pid < 0) return outcome;
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which could
    // otherwise run or be written twice. An exit code keeps the low 8 bits, so a body returning
    // 256 reports 0.
    if (pid == 0) _exit(body());
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child and fills status, which the code below reads.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) {
        outcome.exited = true;
        outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

ChildOutcome runWithFileSizeLimit(size_t maxFileSize, const std::function<int()>& body) {
    return runInChild([&] {
        if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR) return kChildSetupFailed;
        const rlimit limit{maxFileSize, maxFileSize};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return kChildSetupFailed;
        return body();
    });
}

}  // namespace kivtest
