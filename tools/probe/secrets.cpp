/*
 * Finds the account password in a file, the environment or a terminal prompt, in that order, and
 * the proxy password in the environment alone. The first source that is present decides, and a
 * file that cannot be opened is an error, not a reason to try the next.
 */
#include "secrets.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace probe {

namespace {

constexpr size_t kMaxPassword = 1024;

// Cutting at CR as well as LF gives the same password from a file with Windows line ends.
std::string first_line(std::string text) {
    size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    return text;
}

std::optional<std::string> prompt(std::string& error) {
    // The terminal is opened directly, so the prompt works even when stdin or stdout is
    // redirected.
    int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) {
        error = "no password: use --password-file, KIV_PASSWORD or a terminal";
        return std::nullopt;
    }
    termios saved{};
    // The old settings are put back below only if they could be read here.
    bool restore = tcgetattr(tty, &saved) == 0;
    if (restore) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    const char ask[] = "Password: ";
    (void)!write(tty, ask, sizeof ask - 1);
    std::string line;
    char c;
    while (line.size() < kMaxPassword && read(tty, &c, 1) == 1 && c != '\n') line.push_back(c);
    if (restore) tcsetattr(tty, TCSAFLUSH, &saved);
    (void)!write(tty, "\n", 1);
    close(tty);
    return first_line(line);
}

}  // namespace

std::optional<std::string> account_password(const std::string& password_file, std::string& error) {
    if (!password_file.empty()) {
        std::ifstream in(password_file, std::ios::binary);
        if (!in) {
            error = "cannot read the password file " + password_file;
            return std::nullopt;
        }
        std::string text(kMaxPassword, '\0');
        in.read(text.data(), std::streamsize(text.size()));
        // A file shorter than the buffer sets the stream's fail state, so the length comes from
        // gcount.
        text.resize(size_t(in.gcount()));
        return first_line(text);
    }
    // A variable that is set but empty counts as an empty password, and no prompt follows.
    if (const char* env = std::getenv("KIV_PASSWORD")) return std::string(env);
    return prompt(error);
}

std::string proxy_password() {
    const char* env = std::getenv("KIV_PROXY_PASSWORD");
    return env ? env : "";
}

}  // namespace probe
