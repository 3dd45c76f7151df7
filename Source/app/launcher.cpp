// Starts the client again after it quit:
//   kiv-launcher APP_PATH PID [updated]
// waits (at most a minute) until the process PID has ended, then replaces
// itself with APP_PATH, passing "updated" on when it was given. The program
// is run directly, never through a shell, and only when APP_PATH is an
// absolute path to an executable file.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kWaitSteps = 600;  // of 100 ms
constexpr int kUsage = 2;

bool parsePid(const char* text, pid_t& pid) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value <= 0 || value > 0x3fffffffL)
        return false;
    pid = static_cast<pid_t>(value);
    return true;
}

bool isExecutableFile(const char* path) {
    struct stat info {};
    return path[0] == '/' && stat(path, &info) == 0 && S_ISREG(info.st_mode) &&
           access(path, X_OK) == 0;
}

bool hasEnded(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

int main(int argc, char** argv) {
    pid_t pid = 0;
    const bool updated = argc == 4 && std::strcmp(argv[3], "updated") == 0;
    if ((argc != 3 && !updated) || !parsePid(argv[2], pid)) {
        std::fputs("usage: kiv-launcher APP_PATH PID [updated]\n", stderr);
        return kUsage;
    }
    const char* app = argv[1];
    if (!isExecutableFile(app)) {
        std::fprintf(stderr, "kiv-launcher: %s is not an executable file\n", app);
        return kUsage;
    }
    int step = 0;
    while (!hasEnded(pid) && step++ < kWaitSteps) usleep(100 * 1000);
    if (!hasEnded(pid)) {
        std::fprintf(stderr, "kiv-launcher: process %d did not end\n", static_cast<int>(pid));
        return 1;
    }
    char updatedArgument[] = "updated";
    char* arguments[] = {argv[1], updated ? updatedArgument : nullptr, nullptr};
    execv(app, arguments);
    std::fprintf(stderr, "kiv-launcher: cannot start %s: %s\n", app, std::strerror(errno));
    return 1;
}
