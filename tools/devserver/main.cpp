// kiv-devserver: a local stand-in for the messaging service.
//   kiv-devserver --world FILE [--port P] [--broker-port B] [--control-port C]
//                 [--host ADDRESS] [--log off|events|packets]
// Prints the ports it listens on as its first line, then serves until
// SIGINT, SIGTERM or the control command "quit".
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "network.h"

namespace {

// volatile sig_atomic_t is the type that a signal handler may write portably.
volatile std::sig_atomic_t g_stop = 0;

// Only sets the flag, since little else is allowed inside a handler. main passes the flag to
// network.run, where the serving takes place.
void on_signal(int) {
    g_stop = 1;
}

// Shared by the error path and --help, so both show the same syntax.
constexpr const char* kUsage =
    "usage: kiv-devserver --world FILE [--port P] [--broker-port B] [--control-port C]\n"
    "                     [--host ADDRESS] [--log off|events|packets]\n";

// The command list here is separate from the short help line that the control port returns, so a
// changed command has to be edited in both.
constexpr const char* kHelp =
    "A local stand-in for the messaging service: the connection broker and the\n"
    "messaging server for many clients at once, serving the accounts, contact\n"
    "lists, directory and stored messages of a world file.\n"
    "\n"
    "  --world FILE         the world to serve (JSON; resources/demo-world.json)\n"
    "  --host ADDRESS       address of the server and broker ports (default 127.0.0.1)\n"
    "  --port P             messaging server port\n"
    "  --broker-port B      broker port: answers every connection with HOST:P\n"
    "  --control-port C     control port, always on 127.0.0.1\n"
    "  --log LEVEL          on stderr. off: nothing; events (default): connections,\n"
    "                       sign-ins, drops and rejected input; packets: also one\n"
    "                       line per packet with its name, seq and length.\n"
    "                       No level shows passwords or message text.\n"
    "  -h, --help           this text\n"
    "\n"
    "A port of 0 or none picks a free one. The first line printed names the ports:\n"
    "  listening server=HOST:P broker=HOST:B control=127.0.0.1:C\n"
    "\n"
    "The control port takes one command per line and answers \"ok ...\" or\n"
    "\"error ...\":\n"
    "  help                           the commands\n"
    "  who                            the signed-in accounts\n"
    "  send FROM TO TEXT              a message from an account\n"
    "  send-rich FROM TO TEXT         the same in rich text\n"
    "  status ACCOUNT STATUS [TITLE]  online|away|dnd|chat|invisible|offline|NUMBER\n"
    "  mail ACCOUNT SENDER SUBJECT    announces new mail\n"
    "  offline ACCOUNT                how many messages are stored for the account\n"
    "  contacts ACCOUNT               the account's groups and contacts (JSON)\n"
    "  withhold ACCOUNT COUNT         no delivery report for its next COUNT messages\n"
    "  drop ACCOUNT                   closes the client's connection\n"
    "  logout ACCOUNT REASON          logs the client out with a reason number\n"
    "  ping-period ACCOUNT SECONDS    sends the client a new ping period\n"
    "  raw ACCOUNT HEX                sends bytes as they are\n"
    "  stall ACCOUNT SECONDS          stops writing to the client for a while\n"
    "  garbage ACCOUNT BYTES          sends bytes that are no packet\n"
    "  storm ACCOUNT COUNT STATUS     COUNT contacts change status at once\n"
    "  quit                           stops the server\n"
    "The commands from drop on act on a signed-in client.\n"
    "Stops on SIGINT, SIGTERM or \"quit\".\n";

// Returns the exit code so that main can write "return usage(...)". A wrong command line gives 2,
// a failure while starting or serving gives 1.
int usage(const char* why) {
    std::fprintf(stderr, "kiv-devserver: %s\n%s", why, kUsage);
    return 2;
}

// Rejects empty text, trailing characters such as "80x", and values outside 0 to 65535. A number
// too big for long is clamped by strtol and so fails the range test too. On failure port keeps its
// old value.
bool parse_port(const char* text, int& port) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 65535) return false;
    port = int(value);
    return true;
}

}  // namespace

// Reads the options, then loads the world, opens the ports, reports them and serves until told to
// stop.
int main(int argc, char** argv) {
    using namespace devserver;
    std::string world_path;
    Endpoints endpoints;
    LogLevel level = LogLevel::Events;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Tested before the check for a value, because help is the one option that takes none.
        if (option == "-h" || option == "--help") {
            std::printf("%s\n%s", kUsage, kHelp);
            return 0;
        }
        if (i + 1 >= argc) return usage(("missing value after " + option).c_str());
        // Moves i on to the value, so the loop's own step then lands on the next option.
        const char* value = argv[++i];
        // Stays true for the world path and the host, which are not checked here; a bad one shows
        // up later, when it is used.
        bool ok = true;
        if (option == "--world")
            world_path = value;
        else if (option == "--host")
            endpoints.host = value;
        else if (option == "--port")
            ok = parse_port(value, endpoints.port);
        else if (option == "--broker-port")
            ok = parse_port(value, endpoints.broker_port);
        else if (option == "--control-port")
            ok = parse_port(value, endpoints.control_port);
        else if (option == "--log")
            ok = parse_log_level(value, level);
        else
            return usage(("unknown option " + option).c_str());
        if (!ok) return usage(("bad value for " + option).c_str());
    }
    if (world_path.empty()) return usage("--world is required");

    try {
        // With SIGPIPE ignored, writing to a connection the client has closed returns an error
        // instead of ending the whole process.
        if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR || std::signal(SIGINT, on_signal) == SIG_ERR ||
            std::signal(SIGTERM, on_signal) == SIG_ERR)
            throw std::runtime_error("cannot install the signal handlers");
        // Loaded before the ports are opened, so an unusable world file ends the program without a
        // listening line.
        World world = load_world(world_path);
        TrafficLog log(level);
        // The order of these locals matters: they are destroyed in reverse, so service goes first,
        // while the log and network it was given still exist.
        Network network(log, endpoints);
        network.open();
        Service service(std::move(world), log, network);
        // The ports are taken from bound() and not from endpoints, where a 0 only asks for a free
        // port.
        const Endpoints& b = network.bound();
        // Printed only after open() has succeeded, so a reader can connect as soon as it sees the
        // line. Output to a pipe is normally held in a buffer, so without the flush below a
        // waiting parent process might not get it.
        std::printf("listening server=%s:%d broker=%s:%d control=127.0.0.1:%d\n", b.host.c_str(),
                    b.port, b.host.c_str(), b.broker_port, b.control_port);
        // Whoever started the server reads its ports from this line.
        if (std::fflush(stdout) != 0) throw std::runtime_error("cannot print the listening ports");
        network.run(service, g_stop);
    } catch (const std::exception& e) {
        // Failures thrown above, from the signal setup to the serving loop, end here as one line
        // on stderr, which keeps stdout for the port line.
        std::fprintf(stderr, "kiv-devserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
