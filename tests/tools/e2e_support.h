// End-to-end helpers: the stand-in started as a child process on run-time
// ports, and a client of the protocol core whose events are copied into
// plain records a test can wait for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "improto.h"

namespace e2e {

// A test world: two people who have each other as contacts, a third one, and
// the echo account.
extern const char* const kWorld;

class DevServer {
  public:
    // `log_level` is the stand-in's --log value.
    explicit DevServer(const std::string& world_json = kWorld,
                       const std::string& log_level = "packets");
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    int port() const { return port_; }
    int brokerPort() const { return broker_port_; }
    // Sends one control line and returns the answer line.
    std::string control(const std::string& line) const;
    std::string log() const;

    // Paths of the built programs.
    static std::string serverProgram();
    static std::string probeProgram();

  private:
    kivtest::TemporaryDirectory dir_;
    kivtest::ChildProcess process_;
    int port_ = 0;
    int broker_port_ = 0;
    int control_port_ = 0;
};

struct ListEntry {
    std::string email;
    std::string nick;
    uint32_t group = 0;
    uint32_t flags = 0;
    uint32_t server_flags = 0;
    uint32_t status = 0;
};

// What a test needs of one event, copied on the event thread.
struct Event {
    int code = 0;
    uint32_t seq = 0;
    uint32_t msg = 0;
    uint32_t status = 0;  // message/contact/sms/webs status, user status, logout reason
    uint32_t id = 0;      // msg_id, contact_id, unread count
    uint32_t flags = 0;
    std::string from;  // sender, user, authorizer
    std::string text;
    std::string rtf;
    uint32_t back = 0;
    std::string uidl;
    std::vector<std::string> groups;
    std::vector<ListEntry> contacts;
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> rows;
};

class Client {
  public:
    Client(const std::string& host, int port, proxy_type_t proxy = PROXY_TYPE_NONE,
           const std::string& proxy_url = "");
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    int login(const std::string& user, const std::string& password, unsigned status = 1);
    TDovConnection* pcon() const { return pcon_; }

    // The first event (removed from the queue) that matches, waiting up to
    // `limit`; events before it stay queued.
    std::optional<Event> waitFor(const std::function<bool(const Event&)>& match,
                                 std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::optional<Event> waitForMsg(uint32_t msg,
                                    std::chrono::milliseconds limit = std::chrono::seconds(10));

    // Sends one plain or rich message; returns the sequence number.
    int send(const std::string& to, const std::string& text, const char* rtf = nullptr,
             uint32_t back = 0xFFFFFFFF);

  private:
    static int callback(TDovConnection* pcon, int code, TDovPacket* pkt, void* data);

    TDovConnection* pcon_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Event> events_;
};

}  // namespace e2e
