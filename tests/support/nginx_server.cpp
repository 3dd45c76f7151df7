/*
 * Writes an nginx configuration into a temporary directory, starts the binary on it and keeps the
 * port for building URLs. start() goes through port, configuration, process and wait, and begins
 * again with a new port if nginx does not answer. port_ is set once nginx answers and goes back to
 * -1 in stop(), so url() gives a usable address between the two.
 */
#include "nginx_server.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "file_bytes.h"

namespace kivtest {

namespace {

constexpr int kStartAttempts = 5;  // another process may take the port first

}  // namespace

NginxServer::NginxServer(std::string serverDirectives)
    : serverDirectives_(std::move(serverDirectives)), dir_("kiv-nginx") {
    std::filesystem::create_directories(root());
    // nginx creates the last directory of a path such as tmp/body but not its parents, so tmp must
    // be there before it starts.
    std::filesystem::create_directories(dir_.path() + "/tmp");
}

NginxServer::~NginxServer() {
    stop();
}

std::string NginxServer::root() const {
    return dir_.path() + "/www";
}

std::string NginxServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string NginxServer::errorLog() const {
    return fileBytes(dir_.path() + "/error.log");
}

std::string NginxServer::writeConfig(int port) const {
    const std::string& d = dir_.path();
    std::string path = d + "/nginx.conf";
    std::ofstream conf(path);
    // With the daemon and the master process off, the spawned process is the server itself, so
    // signals sent to its pid reach it and its exit is noticed.
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
         << "pid " << d << "/nginx.pid;\nerror_log " << d << "/error.log warn;\n"
         << "events { worker_connections 64; }\n"
         << "http {\n  access_log off;\n"
         << "  client_body_temp_path " << d << "/tmp/body;\n"
         << "  proxy_temp_path " << d << "/tmp/proxy;\n"
         << "  fastcgi_temp_path " << d << "/tmp/fastcgi;\n"
         << "  uwsgi_temp_path " << d << "/tmp/uwsgi;\n"
         << "  scgi_temp_path " << d << "/tmp/scgi;\n"
         << "  types { text/html html; image/png png; image/jpeg jpg; image/gif gif; }\n"
         << "  default_type application/octet-stream;\n"
         << "  server {\n    listen 127.0.0.1:" << port << ";\n"
         << "    root " << root() << ";\n    " << serverDirectives_ << "\n  }\n}\n";
    return path;
}

bool NginxServer::start() {
    if (access(kBinary, X_OK) != 0) return false;
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        int port = pickFreePort();
        if (port < 0) return false;
        // Written anew for each attempt because the port is part of the file.
        std::string config = writeConfig(port);
        // -e names the log for messages from before the configuration is read, which would
        // otherwise go to nginx's built-in path.
        std::vector<std::string> argv = {
            kBinary, "-p", dir_.path(), "-c", config, "-e", dir_.path() + "/error.log"};
        if (!process_.start(argv, dir_.path() + "/output.log")) return false;
        if (process_.waitForPort(port, std::chrono::seconds(10))) {
            port_ = port;
            return true;
        }
        process_.stop();
    }
    return false;
}

void NginxServer::stop() {
    process_.stop();
    port_ = -1;
}

}  // namespace kivtest
