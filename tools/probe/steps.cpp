/*
 * Diagnoses a connection as a fixed chain of steps: find the server, check the route, sign in,
 * then wait for the contact list, send a message and listen. Each step returns an exit status, and
 * the first one other than kExitOk ends the run. The steps build on each other: find_server sets
 * the host and port, sign_in creates the connection and attaches the event feed, and the later
 * steps read that feed through follow.
 */
#include "steps.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "tcp_check.h"

namespace probe {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStepTimeout = 15;  // seconds for each handshake answer and the contact list
constexpr unsigned kComSupport = 0x17;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What dovConnect needs for one login status: the number and the URI that goes with it.
struct LoginStatus {
    unsigned status;
    const char* uri;
};

// Leaves `out` alone for an unknown name. parse_options accepts the same five names and sign_in
// does not look at the result, so a new status has to be added in both places.
bool login_status(const std::string& name, LoginStatus& out) {
    static const std::pair<const char*, LoginStatus> kStatuses[] = {
        {"online", {ZOLM_STATUS_ONLINE, "STATUS_ONLINE"}},
        {"away", {ZOLM_STATUS_AWAY, "STATUS_AWAY"}},
        {"dnd", {ZOLM_STATUS_URI, "status_dnd"}},
        {"chat", {ZOLM_STATUS_URI, "status_chat"}},
        {"invisible", {ZOLM_STATUS_FLAG_INVISIBLE | ZOLM_STATUS_ONLINE, "STATUS_INVISIBLE"}},
    };
    for (const auto& [n, s] : kStatuses)
        if (name == n) {
            out = s;
            return true;
        }
    return false;
}

// Empty when the core has no text to give, so that callers can tell whether there is a detail to
// add.
std::string error_text(TDovConnection* pcon) {
    char text[128];
    return dovErrorText(pcon, text, sizeof text) > 0 ? std::string(text) : std::string();
}

}  // namespace

// Options, reporter and interrupt flag are kept as references, so they must outlive the run.
ProbeRun::ProbeRun(const Options& options, Reporter& report,
                   volatile std::sig_atomic_t& interrupted)
    : options_(options), report_(report), interrupted_(interrupted), feed_(options.show_text) {}

// The connection is freed before the core is shut down. The feed, which the core's callback writes
// to, is a member and so still exists while this body runs. `pcon_` is null when the run ended
// before sign_in created it.
ProbeRun::~ProbeRun() {
    if (pcon_) dovFree(pcon_);
    dovShutdown();
}

int ProbeRun::run(const std::string& password, const std::string& proxy_password) {
    if (options_.proxy_type != PROXY_TYPE_NONE) {
        // Builds [USER][:PASSWORD]@HOST:PORT without a scheme, as the type is passed separately.
        // User "user" with password "pw" gives "user:pw@gate:1080"; with neither, just
        // "gate:1080". Without a proxy it stays empty, and the calls that allow for this pass
        // null.
        proxy_url_ = options_.proxy_user;
        if (!proxy_password.empty()) proxy_url_ += ":" + proxy_password;
        if (!proxy_url_.empty()) proxy_url_ += "@";
        proxy_url_ += options_.proxy_host + ":" + std::to_string(options_.proxy_port);
    }
    // sign_in stands apart from both lists because it takes the password and so has another
    // signature.
    for (int (ProbeRun::*step)() : {&ProbeRun::find_server, &ProbeRun::check_route})
        if (int rc = (this->*step)(); rc != kExitOk) return rc;
    if (int rc = sign_in(password); rc != kExitOk) return rc;
    for (int (ProbeRun::*step)() :
         {&ProbeRun::await_contact_list, &ProbeRun::send_message, &ProbeRun::listen})
        if (int rc = (this->*step)(); rc != kExitOk) return rc;
    return kExitOk;
}

// A server given on the command line skips the broker, and then no step is reported.
int ProbeRun::find_server() {
    if (!options_.server_host.empty()) {
        host_ = options_.server_host;
        port_ = options_.server_port;
        return kExitOk;
    }
    if (!options_.broker_host.empty()) {
        dovSetBrokerHost(options_.broker_host.c_str());
        // The core keeps two broker ports and the option names one, so both are set to it.
        dovSetBrokerPorts(options_.broker_port, options_.broker_port);
    }
    char broker[DOV_BROKER_HOST_MAX + 1];
    // Read back after a possible override, so the report names the broker that is really asked.
    dovBrokerHost(broker, sizeof broker);
    Clock::time_point start = Clock::now();
    char host[DOV_BROKER_HOST_MAX + 1];
    char why[128];
    int broker_port = 0;
    const int rc =
        dovAskBroker(options_.proxy_type, proxy_url_.empty() ? nullptr : proxy_url_.c_str(), host,
                     sizeof host, &port_, &broker_port, why, sizeof why);
    // The port is left out of the report while it is still 0, that is, when dovAskBroker has not
    // filled it in.
    const std::string where =
        std::string(broker) + (broker_port > 0 ? ":" + std::to_string(broker_port) : "");
    if (rc != DOV_OK) {
        report_.step("broker", false, ms_since(start), where + ": " + why);
        return kExitBroker;
    }
    host_ = host;
    report_.step("broker", true, ms_since(start),
                 where + " names " + host_ + ":" + std::to_string(port_));
    return kExitOk;
}

// Tests the path before any login, so that a network fault is told apart from a refused account.
// The sockets opened by try_tcp_connect are closed again; sign_in sets up its own connection. With
// a proxy there are two reports, one for reaching it and one for the tunnel through it.
int ProbeRun::check_route() {
    Clock::time_point start = Clock::now();
    if (options_.proxy_type == PROXY_TYPE_NONE) {
        std::string why = try_tcp_connect(host_, port_, kStepTimeout);
        report_.step("connect", why.empty(), ms_since(start),
                     host_ + ":" + std::to_string(port_) + (why.empty() ? "" : ": " + why));
        return why.empty() ? kExitOk : kExitConnect;
    }
    std::string proxy = options_.proxy_host + ":" + std::to_string(options_.proxy_port);
    std::string why = try_tcp_connect(options_.proxy_host, options_.proxy_port, kStepTimeout);
    report_.step("proxy-connect", why.empty(), ms_since(start),
                 proxy + (why.empty() ? "" : ": " + why));
    if (!why.empty()) return kExitProxy;

    // The clock starts again so that the tunnel's time leaves out the connection to the proxy.
    start = Clock::now();
    const int code = dovCheckTunnel(options_.proxy_type, proxy_url_.c_str(), host_.c_str(), port_);
    report_.step("proxy-tunnel", code == PROXY_OK, ms_since(start),
                 "through " + proxy + " to " + host_ + ":" + std::to_string(port_) +
                     (code == PROXY_OK ? "" : std::string(": ") + dovProxyError(code)));
    return code == PROXY_OK ? kExitOk : kExitProxy;
}

// One dovConnect call covers connecting, hello and login. The handshake info read afterwards tells
// how far it came, and from that the outcome is split into separate steps.
int ProbeRun::sign_in(const std::string& password) {
    LoginStatus status{};
    login_status(options_.status, status);
    pcon_ = dovInit(host_.c_str(), port_, options_.proxy_type,
                    proxy_url_.empty() ? nullptr : proxy_url_.c_str());
    if (!pcon_) {
        report_.step("connect", false, 0, "the core refused the server address");
        return kExitConnect;
    }
    // Attached before dovConnect, so that events which come during the login are already queued
    // for the later steps.
    dovSetHandler(pcon_, &EventFeed::callback, &feed_);
    Clock::time_point start = Clock::now();
    int rc =
        dovConnect(pcon_, options_.login.c_str(), password.c_str(), status.status, status.uri,
                   nullptr, "", kComSupport, "kiv-probe 1.0", "ru", "kiv-probe 1.0", kStepTimeout);
    TDovHandshakeInfo reached{};
    dovHandshakeInfo(pcon_, &reached);
    const std::string error = error_text(pcon_);
    // Without an answer to the hello, an unopened tunnel puts the blame on "connect" and an open
    // one on "hello".
    if (!reached.hello_answered) {
        const bool tunnel = !reached.tunnel_open;
        report_.step(tunnel ? "connect" : "hello", false, ms_since(start),
                     std::string(dovError(rc)) + (error.empty() ? "" : ": " + error));
        return tunnel ? kExitConnect : kExitHello;
    }
    const int ping_period = dovPingPeriod(pcon_);
    // A period of zero or less keeps the default of 30 seconds, which send_message uses as its
    // time limit.
    if (ping_period > 0) ping_period_ = ping_period;
    report_.step("hello", true, reached.hello_ms,
                 "ping period " + std::to_string(ping_period) + " s");
    // The call's whole time less the hello's share: 250 ms in all with a hello of 100 ms leaves
    // 150 ms for the login.
    double login_ms = ms_since(start) - reached.hello_ms;
    if (rc != DOV_OK) {
        std::string detail = rc == DOV_LOGIN_REJECT ? "rejected: " + error
                                                    : std::string(dovError(rc)) + ": " + error;
        report_.step("login", false, login_ms, detail);
        return kExitLogin;
    }
    report_.step("login", true, login_ms, options_.login + " as " + options_.status);
    return kExitOk;
}

// A packet that could not be parsed is shown and the run goes on; any other nonzero code counts as
// the end of the connection.
bool ProbeRun::show(const ProbeEvent& event) {
    report_.event(event.kind, event.fields, event.text);
    return event.code == 0 || event.code == DOV_PACKET_NOT_PARSED;
}

std::optional<int> ProbeRun::follow(const char* step, Clock::time_point start,
                                    Clock::time_point deadline, const Finish& finish) {
    while (!interrupted_ && Clock::now() < deadline) {
        // Waits in slices of at most 200 ms, because the signal handler only sets a flag and does
        // not wake the feed. The minimum keeps the last slice from running past the deadline.
        auto event = feed_.next(std::min(deadline, Clock::now() + std::chrono::milliseconds(200)));
        if (!event) continue;
        if (!show(*event)) {
            report_.step(step, false, ms_since(start), "the connection was lost");
            return kExitLost;
        }
        // The event has been shown by now, so `finish` only decides whether it ends the step.
        if (auto rc = finish(*event)) return rc;
    }
    return std::nullopt;
}

int ProbeRun::await_contact_list() {
    Clock::time_point start = Clock::now();
    auto rc = follow("contact-list", start, start + std::chrono::seconds(kStepTimeout),
                     [&](const ProbeEvent& event) -> std::optional<int> {
                         // One contact list packet yields a summary and then further events for
                         // groups and contacts. The kind picks out the summary; the others stay
                         // queued and are shown if a later step follows the feed.
                         if (event.msg != ZOLM_CS_CONTACT_LIST || event.kind != "contact-list")
                             return std::nullopt;
                         report_.step("contact-list", true, ms_since(start), event.text);
                         return kExitOk;
                     });
    if (rc) return *rc;
    report_.step("contact-list", false, ms_since(start), "no contact list arrived");
    return kExitContactList;
}

int ProbeRun::send_message() {
    if (!options_.send) return kExitOk;
    Clock::time_point start = Clock::now();
    // The core takes an array of non-const addresses; here it is an array of one.
    char* address = const_cast<char*>(options_.send_to.c_str());
    // A negative result is an error code, otherwise it is the sequence number that the delivery
    // report is matched by.
    int seq = dovSendMessage(pcon_, 1, &address, 0, options_.send_text.c_str(), nullptr);
    if (seq < 0) {
        report_.step("send", false, ms_since(start), dovError(seq));
        return kExitSend;
    }
    auto rc = follow("send", start, start + std::chrono::seconds(ping_period_),
                     [&](const ProbeEvent& event) -> std::optional<int> {
                         // Reports on other messages have another sequence number and are shown
                         // without ending the step.
                         if (event.msg != ZOLM_CS_MESSAGE_STATUS || event.seq != uint32_t(seq))
                             return std::nullopt;
                         bool delivered = event.status == 0;
                         std::string outcome = ": " + delivery_words(event.status);
                         report_.step("send", delivered, ms_since(start),
                                      "to " + options_.send_to + outcome);
                         return delivered ? kExitOk : kExitSend;
                     });
    if (rc) return *rc;
    report_.step("send", false, ms_since(start), "no delivery report within the ping period");
    return kExitSend;
}

// The `finish` given here never ends the step, so it lasts until the time is up, an interrupt or a
// lost connection. The first two count as success.
int ProbeRun::listen() {
    if (options_.wait_seconds <= 0) return kExitOk;
    Clock::time_point start = Clock::now();
    auto rc = follow("listen", start, start + std::chrono::seconds(options_.wait_seconds),
                     [](const ProbeEvent&) { return std::optional<int>(); });
    if (rc) return *rc;
    report_.step("listen", true, ms_since(start), interrupted_ ? "interrupted" : "time is up");
    return kExitOk;
}

}  // namespace probe
