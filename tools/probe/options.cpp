/*
 * Turns the command line into an Options value and builds the help text. parse_options walks argv
 * once and hands compound values to parse_proxy and split_host_port, which pass their ports on to
 * parse_number. What depends on several options, or on one being present, is checked after the
 * loop, so the options may come in any order. A mistake ends the parse with a reason in `error`
 * and no Options at all.
 */
#include "options.h"

#include "core_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace probe {

namespace {

// Accepts plain decimal digits only, so a sign, a space or an empty text is refused. Nine digits
// at most always fit a 32-bit int, which is why the result of from_chars needs no check. `value`
// is written before the range is tested: "70000" as a port returns false but leaves 70000 behind.
bool parse_number(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value >= low && value <= high;
}

bool parse_proxy(const std::string& text, Options& o, std::string& error) {
    size_t scheme_end = text.find("://");
    if (scheme_end == std::string::npos) {
        error = "--proxy needs TYPE://[USER@]HOST[:PORT]";
        return false;
    }
    std::string type = text.substr(0, scheme_end);
    if (type == "http")
        o.proxy_type = PROXY_TYPE_HTTP;
    else if (type == "socks4")
        o.proxy_type = PROXY_TYPE_SOCKS4;
    else if (type == "socks4a")
        o.proxy_type = PROXY_TYPE_SOCKS4a;
    else if (type == "socks5")
        o.proxy_type = PROXY_TYPE_SOCKS5;
    else {
        error = "proxy type must be http, socks4, socks4a or socks5";
        return false;
    }
    std::string rest = text.substr(scheme_end + 3);
    // The last @ is the divider, so a user name may contain one: "a@b@gate" gives user "a@b" and
    // host "gate".
    if (size_t at = rest.rfind('@'); at != std::string::npos) {
        o.proxy_user = rest.substr(0, at);
        rest = rest.substr(at + 1);
        // A colon here would read as the start of a password, since ProbeRun::run joins user and
        // password with one.
        if (o.proxy_user.find(':') != std::string::npos) {
            error = "the proxy password goes into KIV_PROXY_PASSWORD, not on the command line";
            return false;
        }
    }
    // The default for the type stands unless a port follows the host. A colon with nothing after
    // it is an error, not a request for the default.
    o.proxy_port = o.proxy_type == PROXY_TYPE_HTTP ? 80 : 1080;
    if (size_t colon = rest.rfind(':'); colon != std::string::npos) {
        if (!parse_number(rest.substr(colon + 1), 1, 65535, o.proxy_port)) {
            error = "bad proxy port";
            return false;
        }
        rest = rest.substr(0, colon);
    }
    o.proxy_host = rest;
    if (o.proxy_host.empty()) error = "the proxy needs a host";
    return !o.proxy_host.empty();
}

}  // namespace

bool split_host_port(const std::string& text, std::string& host, int& port) {
    size_t colon = text.rfind(':');
    // A colon at position 0 would mean an empty host, which callers take as "not given".
    if (colon == std::string::npos || colon == 0) return false;
    // The host is stored before the port is checked, so it may have changed even when the result
    // is false.
    host = text.substr(0, colon);
    return parse_number(text.substr(colon + 1), 1, 65535, port);
}

std::string usage_text() {
    // The broker's name and ports are asked from the core at each call, so the help follows the
    // core's settings instead of a copy kept here.
    char broker[DOV_BROKER_HOST_MAX + 1];
    dovBrokerHost(broker, sizeof broker);
    return "usage: kiv-probe --login LOGIN [--server HOST:PORT | --broker HOST:PORT]\n"
           "                 [--proxy TYPE://[USER@]HOST[:PORT]] [--password-file FILE]\n"
           "                 [--status STATUS] [--send ADDRESS TEXT] [--wait SECONDS] [--json]\n"
           "                 [--show-text] [-h|--help]\n"
           "Without --server the broker names the server; the default broker is\n" +
           std::string(broker) + ", port " + std::to_string(dovBrokerPort(0)) + ", then " +
           std::to_string(dovBrokerPort(1)) +
           ".\n"
           "The password comes from --password-file, else KIV_PASSWORD, else a prompt;\n"
           "the proxy's password from KIV_PROXY_PASSWORD. TYPE: http, socks4, socks4a,\n"
           "socks5. STATUS: online, away, dnd, chat, invisible.\n"
           "Message texts are shown only with --show-text; otherwise only their length.\n"
           "Exit status: 0 all steps passed, 1 setup, 2 usage, 3 password, 10 broker, 11 proxy,\n"
           "12 connect, 13 hello, 14 login, 15 contact list, 16 send, 17 connection lost.\n";
}

// `error` must come in empty: the checks after the loop take any text in it as a failure.
std::optional<Options> parse_options(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Moves `i` on to the value it returns, so the loop does not read that argument again as
        // an option.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (option == "-h" || option == "--help") {
            o.help = true;
            continue;
        }
        if (option == "--json" || option == "--show-text") {
            (option == "--json" ? o.json : o.show_text) = true;
            continue;
        }
        auto v = value();
        if (!v) {
            error = "missing value after " + option;
            return std::nullopt;
        }
        if (option == "--login") {
            o.login = *v;
        } else if (option == "--server" || option == "--broker") {
            bool server = option == "--server";
            if (!split_host_port(*v, server ? o.server_host : o.broker_host,
                                 server ? o.server_port : o.broker_port)) {
                error = option + " needs HOST:PORT";
                return std::nullopt;
            }
        } else if (option == "--proxy") {
            if (!parse_proxy(*v, o, error)) return std::nullopt;
        } else if (option == "--password-file") {
            o.password_file = *v;
        } else if (option == "--status") {
            o.status = *v;
        } else if (option == "--send") {
            // This option takes two arguments: `v` already holds the address, and the text is the
            // one after it.
            if (i + 1 >= argc) {
                error = "--send needs ADDRESS and TEXT";
                return std::nullopt;
            }
            o.send = true;
            o.send_to = *v;
            o.send_text = argv[++i];
        } else if (option == "--wait") {
            // The upper limit is one day in seconds; 0 makes ProbeRun::listen return at once.
            if (!parse_number(*v, 0, 86400, o.wait_seconds)) {
                error = "--wait needs a number of seconds";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + option;
            return std::nullopt;
        }
    }
    // Help leaves before the checks below, so that it works without --login.
    if (o.help) return o;
    static const std::string kStatuses[] = {"online", "away", "dnd", "chat", "invisible"};
    // The chain stops at the first mistake, so one reason is reported at a time.
    if (o.login.empty())
        error = "--login is required";
    else if (std::find(std::begin(kStatuses), std::end(kStatuses), o.status) == std::end(kStatuses))
        error = "--status must be online, away, dnd, chat or invisible";
    else if (!o.server_host.empty() && !o.broker_host.empty())
        error = "give --server or --broker, not both";
    if (!error.empty()) return std::nullopt;
    return o;
}

}  // namespace probe
