// The service behind the messaging port: sessions, sign-in, relay, presence,
// contact lists, directory and the demo bots. It does no I/O itself: the
// network layer feeds it frames and carries out what it asks of an Outbox.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "packet_decode.h"
#include "traffic_log.h"
#include "world.h"

namespace devserver {

using Clock = std::chrono::steady_clock;

// The status record of `user` as the wire carries it.
OutStatus out_status(const Presence& presence, const std::string& user);

class Outbox {
  public:
    virtual ~Outbox() = default;
    virtual void send(int session, Bytes bytes) = 0;
    // Closes the connection; with flush, after what is queued has been written.
    virtual void close(int session, bool flush) = 0;
    // Neither reads from nor writes to the client for the given time.
    virtual void stall(int session, Clock::duration duration) = 0;
};

class Service {
  public:
    Service(World world, TrafficLog& log, Outbox& outbox);

    void connected(int session, const std::string& peer, Clock::time_point now);
    void received(int session, const Frame& frame, Clock::time_point now);
    // The connection is gone (either side closed it). Safe to call twice.
    void disconnected(int session);
    // Runs due timers and drops clients that stopped pinging.
    void tick(Clock::time_point now);
    Clock::time_point next_deadline(Clock::time_point now) const;

    // One line of the control interface; the answer starts with "ok" or "error".
    std::string control(const std::string& line, Clock::time_point now);

    const World& world() const { return world_; }

  private:
    struct SessionState {
        std::string peer;
        bool hello = false;
        std::string account;  // lower-case key once signed in
        Clock::time_point last_seen;
        uint32_t seq = 0;  // counter of the packets the server starts
        // The last directory search and how many matches it has been given:
        // the same search again answers with the next page.
        std::string last_search;
        size_t search_offset = 0;
    };
    struct PendingReceipt {
        std::string sender;   // account key
        uint32_t seq = 0;     // of the sender's request
        bool typing = false;  // for a typing notice, whose report is never withheld
    };

    // session_login.cpp
    void on_hello(int session, const Frame& frame);
    void on_login(int session, const Frame& frame);
    void start_session(int session, Account& account);
    void sign_out(int session);

    // relay.cpp
    void on_message(int session, const Frame& frame);
    void on_receipt(int session, const Frame& frame);
    void on_delete_offline(int session, const Frame& frame);
    void on_sms(int session, const Frame& frame);
    void on_webs_session(int session, const Frame& frame);
    // Delivers to a signed-in account or stores for its next sign-in. Returns
    // false for an address the world does not know.
    bool deliver(const std::string& from, const std::string& to, OutMessage message,
                 const PendingReceipt* receipt);
    // The delivered report for the sender's request, unless the sender's
    // reports are being withheld (typing notices' reports never are).
    void report_delivered(const PendingReceipt& receipt);
    void new_mail(Account& account, const std::string& from, const std::string& subject);

    // presence.cpp
    void on_change_status(int session, const Frame& frame);
    void set_presence(Account& account, const Presence& presence);
    void broadcast_presence(const Account& account);
    // The status `watcher` sees for `account` at this moment.
    Presence visible_presence(const Account& account, const std::string& watcher) const;
    bool is_online(const Account& account) const;
    // Sends `watcher` (signed in) a status change of its first `count`
    // contacts at once, as if they all changed to `presence`; the number sent.
    size_t status_storm(int watcher, size_t count, const Presence& presence);

    // contact_ops.cpp
    void on_add_contact(int session, const Frame& frame);
    void on_modify_contact(int session, const Frame& frame);
    void on_authorize(int session, const Frame& frame);
    ContactListBody contact_list_of(const Account& account) const;
    void request_authorization(const Account& from, const std::string& to, const std::string& blob);

    // directory.cpp
    void on_search(int session, const Frame& frame);

    // bots.cpp
    void start_bots(Clock::time_point now);
    void moody_turn(const std::string& bot);
    void bot_received(Account& bot, const std::string& from, const OutMessage& message);

    // Sends a packet the server starts (its own seq) or an answer (`seq` given).
    void send(int session, Bytes packet);
    uint32_t next_seq(int session);
    int session_of(const std::string& account) const;  // -1 when not signed in
    Account* account_of(int session);
    std::string who(int session) const;
    void after(Clock::duration delay, std::function<void()> action);
    void drop(int session, const std::string& why);

    World world_;
    TrafficLog& log_;
    Outbox& outbox_;
    std::map<int, SessionState> sessions_;
    std::map<std::string, int> online_;  // account key -> session
    std::map<std::pair<std::string, uint32_t>, PendingReceipt> receipts_;
    uint32_t next_msg_id_ = 1;
    std::multimap<Clock::time_point, std::function<void()>> timers_;
    Clock::time_point now_{};
};

}  // namespace devserver
