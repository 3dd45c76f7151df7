#include "KivRestartableServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "e2e_support.h"
#include "file_bytes.h"

namespace kivtest {

RestartableServer::RestartableServer(const std::string& worldJson)
    : port_(pickFreePort()), brokerPort_(pickFreePort()), controlPort_(pickFreePort()) {
    writeBytes(dir_.path() + "/world.json", worldJson);
}

bool RestartableServer::start() {
    // A port picked free may be taken by another test before the stand-in
    // binds it: the first start picks again; later ones must keep the ports.
    for (int tries = runs_ == 0 ? 3 : 1; tries > 0; --tries) {
        if (startOnce()) return true;
        process_.stop();
        // startOnce has just raised the count, so 1 means the first start failed; a failed restart
        // has 2 or more and keeps its ports. Going back to 0 makes the next try a first start
        // again.
        if (runs_ == 1) {
            port_ = pickFreePort();
            brokerPort_ = pickFreePort();
            controlPort_ = pickFreePort();
            runs_ = 0;
        }
    }
    return false;
}

bool RestartableServer::startOnce() {
    const std::string log = dir_.path() + "/log" + std::to_string(++runs_);
    if (!process_.start(
            {e2e::DevServer::serverProgram(), "--world", dir_.path() + "/world.json", "--port",
             std::to_string(port_), "--broker-port", std::to_string(brokerPort_), "--control-port",
             std::to_string(controlPort_), "--log", "events"},
            log))
        return false;
    // The control port is waited for as well, since tests send commands right after start().
    return process_.waitForPort(port_, std::chrono::seconds(10)) &&
           process_.waitForPort(controlPort_, std::chrono::seconds(10));
}

// Opens one connection per command and gives the reply without its newline, or an empty string
// when connecting fails.
std::string RestartableServer::control(const std::string& line) const {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(controlPort_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string request = line + "\n";
        (void)!write(fd, request.data(), request.size());
        char c;
        // The five seconds apply to each byte, not to the whole answer.
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 5000) == 1 && read(fd, &c, 1) == 1 && c != '\n') answer.push_back(c);
    }
    close(fd);
    return answer;
}

}  // namespace kivtest
