// kiv-probe: diagnoses a connection to the messaging service step by step.
#include <csignal>
#include <cstdio>

#include "secrets.h"
#include "steps.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void on_signal(int) {
    g_interrupted = 1;
}

// Ctrl-C ends the probe between steps, and a server that hangs up reports a
// lost connection in place of killing the process.
bool install_signal_handlers() {
    return std::signal(SIGINT, on_signal) != SIG_ERR &&
           std::signal(SIGTERM, on_signal) != SIG_ERR && std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace probe;
    std::string error;
    auto options = parse_options(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "kiv-probe: %s\n%s", error.c_str(), usage_text().c_str());
        return kExitUsage;
    }
    if (options->help) {
        std::fputs(usage_text().c_str(), stdout);
        return kExitOk;
    }
    Reporter report(options->json);
    auto password = account_password(options->password_file, error);
    if (!password) {
        report.step("password", false, 0, error);
        return kExitPassword;
    }
    if (!install_signal_handlers()) {
        std::fputs("kiv-probe: cannot install the signal handlers\n", stderr);
        return kExitSetup;
    }
    ProbeRun run(*options, report, g_interrupted);
    return run.run(*password, proxy_password());
}
