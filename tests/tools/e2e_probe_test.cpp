// The connection probe run against the stand-in: its steps, its exit status
// and that it keeps the password to itself.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "e2e_support.h"
#include "proxy_servers.h"

namespace {

using e2e::DevServer;

// The status stays -1 when the command could not be started or did not exit normally, which none
// of the expected statuses equals. The output holds standard output and standard error together.
struct ProbeResult {
    int status = -1;
    std::string output;
};

// Runs kiv-probe with the arguments (already quoted for the shell) and the
// given password in KIV_PASSWORD (empty: unset).
ProbeResult probe(const std::string& args, const std::string& password) {
    // The child inherits the environment of the test process. The variable has to be unset
    // explicitly, or the password of an earlier run would still be there for a case that expects
    // none.
    if (password.empty())
        unsetenv("KIV_PASSWORD");
    else
        setenv("KIV_PASSWORD", password.c_str(), 1);
    // A probe that hangs fails the test with its output instead of stalling it.
    std::string command =
        "timeout -k 5 90 " + DevServer::probeProgram() + " " + args + " 2>&1 </dev/null";
    // The timeout command sends a termination signal after 90 seconds and kills the probe 5
    // seconds later if it is still there. Standard input comes from /dev/null, so a prompt cannot
    // wait for the terminal.
    ProbeResult run;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return run;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, out)) > 0) run.output.append(buf, n);
    // The pipe has been read to its end by now, so the child cannot be stuck writing to it. pclose
    // returns a raw wait status, which has to be decoded before it can be compared with an exit
    // status.
    int raw = pclose(out);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string server_arg(const DevServer& s) {
    return "--server 127.0.0.1:" + std::to_string(s.port());
}

TEST(E2eProbe, SignsInListsContactsAndGetsItsMessageDelivered) {
    DevServer server;
    ProbeResult run =
        probe("--login ann@kiv.test --broker 127.0.0.1:" + std::to_string(server.brokerPort()) +
                  " --send echo@kiv.test 'hello echo' --wait 1 --json",
              "ann-secret");
    EXPECT_EQ(run.status, 0) << run.output;
    // In the JSON output "ok" stands directly before "step", so one search checks both: for login
    // it looks for "ok":true,"step":"login".
    for (const char* step :
         {"broker", "connect", "hello", "login", "contact-list", "send", "listen"})
        EXPECT_NE(run.output.find(std::string(R"("ok":true,"step":")") + step + "\""),
                  std::string::npos)
            << step << "\n"
            << run.output;
    EXPECT_NE(run.output.find(R"("email":"bob@kiv.test")"), std::string::npos);
    EXPECT_NE(run.output.find(R"("status":0,"status_name":"delivered")"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(R"("event":"message","flags":0,"from":"echo@kiv.test")"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("ann-secret"), std::string::npos);
    EXPECT_EQ(run.output.find("hello echo"), std::string::npos);  // message text is not shown
}

TEST(E2eProbe, ExitStatusNamesTheFailedStep) {
    DevServer server;
    // Nothing is expected to listen on this port, so connections to it are refused. The cases use
    // it in turn as server, broker and proxy, and the option it is passed to decides which step
    // fails.
    int closed_port = kivtest::pickFreePort();
    // A null step means that no failed step is expected in the output, as for the usage errors
    // with status 2 and for the help text. An empty detail asks for nothing beyond the step name.
    struct Case {
        std::string args;
        std::string password;
        int status;
        const char* step;
        std::string detail = {};  // part of the failed step's line
    };
    // Each failing step has its own status: 10 for the broker, 11 for the proxy connection, 12 for
    // the server connection, 14 for the login and 16 for sending. A missing password gives 3.
    const Case cases[] = {
        {"--login ann@kiv.test " + server_arg(server), "wrong", 14, "login"},
        {"--login ann@kiv.test --server 127.0.0.1:" + std::to_string(closed_port), "x", 12,
         "connect"},
        {"--login ann@kiv.test --broker 127.0.0.1:" + std::to_string(closed_port), "x", 10,
         "broker", "127.0.0.1:" + std::to_string(closed_port) + ": connection refused"},
        {"--login ann@kiv.test --proxy socks5://127.0.0.1:" + std::to_string(closed_port) + " " +
             server_arg(server),
         "x", 11, "proxy-connect"},
        {"--login ann@kiv.test " + server_arg(server) + " --send nobody@kiv.test hi", "ann-secret",
         16, "send", "refused: no such user (status 0x8001)"},
        {"--login ann@kiv.test " + server_arg(server), "", 3, "password"},
        {"--login ann@kiv.test --proxy ftp://h " + server_arg(server), "x", 2, nullptr},
        {"--login ann@kiv.test --proxy socks5://u:pw@h " + server_arg(server), "x", 2, nullptr},
        {server_arg(server), "x", 2, nullptr},
        {"-h", "", 0, nullptr},
    };
    for (const Case& c : cases) {
        ProbeResult run = probe(c.args, c.password);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.output;
        if (c.step) {
            EXPECT_NE(run.output.find(std::string("[FAIL] ") + c.step), std::string::npos)
                << c.args << "\n"
                << run.output;
            // Searching for an empty string succeeds at position 0, so cases without a detail pass
            // this check.
            EXPECT_NE(run.output.find(c.detail), std::string::npos) << c.args << "\n" << run.output;
        }
        // The one-letter password "x" also occurs in ordinary output, for instance in
        // "proxy-connect", so only the longer passwords can be searched for.
        if (c.password.size() > 1) {
            EXPECT_EQ(run.output.find(c.password), std::string::npos);
        }
    }
}

TEST(E2eProbe, PasswordFileAndProxySteps) {
    DevServer server;
    auto dante = kivtest::startDante();
    kivtest::TemporaryDirectory dir("kiv-probe");
    std::string file = dir.path() + "/password";
    // The stream is a temporary that is flushed and closed at the end of this statement, before
    // the probe reads the file. The login works only if the line break is not taken as part of the
    // password.
    std::ofstream(file) << "ann-secret\n";
    // The empty last argument unsets KIV_PASSWORD, which leaves the file as the source of the
    // password.
    ProbeResult run =
        probe("--login ann@kiv.test " + server_arg(server) + " --password-file " + file +
                  " --proxy socks5://" + dante->host() + ":" + std::to_string(dante->port()),
              "");
    EXPECT_EQ(run.status, 0) << run.output;
    // A proxy adds two steps of its own: reaching the proxy, and having it open the tunnel to the
    // server.
    EXPECT_NE(run.output.find("[ ok ] proxy-connect"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[ ok ] proxy-tunnel"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[ ok ] contact-list"), std::string::npos) << run.output;
}

}  // namespace
