/*
 * Runs real proxy programs for tests. Each start function builds a launch closure that writes the
 * program's configuration and returns its command line, and hands it to the ProxyServer
 * constructor. The constructor picks a port, calls the closure, starts the process and waits until
 * the port answers, repeating this with another port if it does not. The closures therefore run
 * once per attempt and must take everything they write from their captures and the directory and
 * port they are given.
 */
#include "proxy_servers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "file_bytes.h"

namespace kivtest {

namespace {

constexpr int START_ATTEMPTS = 3;
constexpr auto START_LIMIT = std::chrono::seconds(10);

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

// The account is taken over as the first member, so it is destroyed last: the process is gone and
// the directory released before the account is removed.
ProxyServer::ProxyServer(const std::string& name, ProxyCredentials credentials,
                         const Launch& launch, std::unique_ptr<SystemAccount> account)
    : account_(std::move(account)), credentials_(std::move(credentials)), dir_("kiv-" + name) {
    // Servers that drop privileges must still read their configuration.
    chmod(dir_.path().c_str(), 0755);
    // A port is only known to be free when it is picked; another process may bind it before the
    // server does, so every attempt asks for a new one and rewrites the configuration for it.
    for (int attempt = 0; attempt < START_ATTEMPTS; ++attempt) {
        const int port = pickFreePort();
        const std::vector<std::string> argv = launch(dir_.path(), port);
        // A missing program cannot be cured by another port, so this throws at once. access() does
        // not search PATH, which is why argv[0] must be a full path.
        if (access(argv[0].c_str(), X_OK) != 0) {
            throw std::runtime_error(name + ": " + argv[0] + " is not installed");
        }
        if (process_.start(argv, dir_.path() + "/output.log") &&
            process_.waitForPort(port, START_LIMIT)) {
            port_ = port;
            return;
        }
        // The server may be running without having opened its port; it is stopped before the next
        // attempt starts another one in the same directory.
        process_.stop();
    }
    throw std::runtime_error(name + " did not start:\n" + output());
}

std::string ProxyServer::url() const {
    std::string url;
    if (!credentials_.user.empty()) url = credentials_.user + ":" + credentials_.password + "@";
    return url + host() + ":" + std::to_string(port_);
}

std::string ProxyServer::output() const {
    return fileBytes(dir_.path() + "/output.log");
}

std::unique_ptr<ProxyServer> startDante(bool withUser) {
    std::unique_ptr<SystemAccount> account;
    ProxyCredentials credentials;
    if (withUser) {
        account = std::make_unique<SystemAccount>("Pw-" + std::to_string(getpid()));
        // The names are copied out here because the account itself is moved into the server below.
        credentials = {account->name(), account->password()};
    }
    const bool asRoot = geteuid() == 0;
    auto launch = [withUser, asRoot](const std::string& dir, int port) {
        std::ostringstream conf;
        conf << "logoutput: stderr\n"
             << "internal: 127.0.0.1 port = " << port << "\n"
             << "external: 127.0.0.1\n"
             << "clientmethod: none\n"
             << "socksmethod: " << (withUser ? "username" : "none") << "\n";
        // Only a root process can switch to another user, so these lines are left out otherwise.
        if (asRoot) conf << "user.privileged: root\nuser.unprivileged: nobody\n";
        conf << "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
             << "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n";
        writeFile(dir + "/danted.conf", conf.str());
        return std::vector<std::string>{
            "/usr/sbin/danted", "-f", dir + "/danted.conf", "-p", dir + "/danted.pid", "-N", "1"};
    };
    return std::make_unique<ProxyServer>("dante", credentials, launch, std::move(account));
}

std::unique_ptr<ProxyServer> startTinyproxy(const ProxyCredentials& credentials,
                                            const std::vector<int>& connectPorts) {
    const bool asRoot = geteuid() == 0;
    auto launch = [credentials, connectPorts, asRoot](const std::string& dir, int port) {
        std::ostringstream conf;
        if (asRoot) conf << "User nobody\nGroup nogroup\n";
        conf << "Port " << port << "\n"
             << "Listen 127.0.0.1\n"
             << "Timeout 30\n"
             << "MaxClients 32\n"
             << "Allow 127.0.0.1\n"
             << "LogLevel Info\n";
        for (int allowed : connectPorts) conf << "ConnectPort " << allowed << "\n";
        if (!credentials.user.empty()) {
            conf << "BasicAuth " << credentials.user << " " << credentials.password << "\n";
        }
        writeFile(dir + "/tinyproxy.conf", conf.str());
        // -d keeps tinyproxy in the foreground, so the process that was started is the server
        // itself and stopping it stops the proxy.
        return std::vector<std::string>{"/usr/bin/tinyproxy", "-d", "-c", dir + "/tinyproxy.conf"};
    };
    return std::make_unique<ProxyServer>("tinyproxy", credentials, launch);
}

std::unique_ptr<ProxyServer> startMicrosocks(const ProxyCredentials& credentials) {
    auto launch = [credentials](const std::string&, int port) {
        std::vector<std::string> argv = {"/usr/bin/microsocks", "-i", "127.0.0.1", "-p",
                                         std::to_string(port)};
        if (!credentials.user.empty()) {
            argv.insert(argv.end(), {"-u", credentials.user, "-P", credentials.password});
        }
        return argv;
    };
    return std::make_unique<ProxyServer>("microsocks", credentials, launch);
}

}  // namespace kivtest
