/*
 * Creates and removes a real user account by running the system's account tools. The constructor
 * calls useradd and then feeds the password to chpasswd; the destructor calls userdel. All of them
 * go through runRetryingOnLock, which repeats run() while the user database is locked.
 */
#include "system_account.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "child_process.h"

extern char** environ;

namespace kivtest {

namespace {

// The account tools exit with this code while another process holds the lock
// of the user database; parallel tests then try again.
constexpr int DATABASE_LOCKED = 10;
// With 100 ms between attempts this waits about five seconds in all.
constexpr int ATTEMPTS = 50;

// Runs a program with `input` on its standard input; its exit status, or -1.
int run(const std::vector<std::string>& argv, const std::string& input) {
    int pipeFds[2];
    // O_CLOEXEC keeps the child from inheriting the pipe's write end, which would stop it from
    // ever seeing the end of its input. The copy made as descriptor 0 stays open in the child.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    std::vector<char*> args = spawnArguments(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[0]);
    if (spawned == 0 && !input.empty()) {
        [[maybe_unused]] ssize_t written = write(pipeFds[1], input.data(), input.size());
    }
    // This must come before waitpid: chpasswd reads until the end of its input, so both sides
    // would otherwise wait for each other.
    close(pipeFds[1]);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

int runRetryingOnLock(const std::vector<std::string>& argv, const std::string& input = "") {
    int status = -1;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        status = run(argv, input);
        if (status != DATABASE_LOCKED) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // If the lock never clears, this is still DATABASE_LOCKED, which callers treat as a failure
    // like any other non-zero status.
    return status;
}

std::string uniqueName() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart and the counter keeps accounts within one
    // process apart: process 4321 makes kivt4321x0, then kivt4321x1.
    return "kivt" + std::to_string(getpid()) + "x" + std::to_string(counter++);
}

}  // namespace

SystemAccount::SystemAccount(const std::string& password)
    : name_(uniqueName()), password_(password) {
    if (geteuid() != 0) throw std::runtime_error("a system account for the test needs root");
    if (runRetryingOnLock({"/usr/sbin/useradd", "--system", "--no-create-home", "--no-user-group",
                           "--shell", "/usr/sbin/nologin", name_}) != 0) {
        throw std::runtime_error("useradd " + name_ + " failed");
    }
    if (runRetryingOnLock({"/usr/sbin/chpasswd"}, name_ + ":" + password_ + "\n") != 0) {
        // The destructor does not run when the constructor throws, so the account just created is
        // removed here.
        runRetryingOnLock({"/usr/sbin/userdel", name_});
        throw std::runtime_error("chpasswd for " + name_ + " failed");
    }
}

SystemAccount::~SystemAccount() {
    runRetryingOnLock({"/usr/sbin/userdel", name_});
}

}  // namespace kivtest
