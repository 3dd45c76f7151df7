/*
 * Runs the life of each session and routes its frames. connected() creates the state, received()
 * stamps it and passes the frame to one handler, and disconnected() signs the account out before
 * forgetting the state. tick() runs due timers and drops silent clients. Handlers answer through
 * send(), which logs and queues the packet. sessions_ and online_ must agree: a signed-in session
 * holds the key under which online_ points back to it.
 */
#include "service.h"

#include "wire.h"

namespace devserver {

using namespace wire;

Service::Service(World world, TrafficLog& log, Outbox& outbox)
    : world_(std::move(world)), log_(log), outbox_(outbox), now_(Clock::now()) {
    // now_ is already set at this point, which matters because after() counts its delays from it.
    start_bots(now_);
}

void Service::connected(int session, const std::string& peer, Clock::time_point now) {
    SessionState& s = sessions_[session];
    s.peer = peer;
    s.last_seen = now;
    log_.event(session, "", "connected from " + peer);
}

void Service::received(int session, const Frame& frame, Clock::time_point now) {
    auto it = sessions_.find(session);
    if (it == sessions_.end()) return;
    now_ = now;
    it->second.last_seen = now;
    log_.packet(session, who(session), "<-", frame.msg, frame.seq, frame.body.size());
    bool signed_in = !it->second.account.empty();
    // Hello and login come before the sign-in test because they lead up to it. A ping needs no
    // more than the last_seen update above.
    if (frame.msg == ZOLM_CS_HELLO) return on_hello(session, frame);
    if (frame.msg == ZOLM_CS_LOGIN) return on_login(session, frame);
    if (frame.msg == ZOLM_CS_PING) return;
    if (!signed_in) {
        log_.event(session, "", std::string("ignored before sign-in: ") + packet_name(frame.msg));
        return;
    }
    switch (frame.msg) {
        case ZOLM_CS_MESSAGE:
            return on_message(session, frame);
        case ZOLM_CS_MESSAGE_RECV:
            return on_receipt(session, frame);
        case ZOLM_CS_DELETE_OFFLINE_MESSAGE:
            return on_delete_offline(session, frame);
        case ZOLM_CS_CHANGE_STATUS:
            return on_change_status(session, frame);
        case ZOLM_CS_ADD_CONTACT:
            return on_add_contact(session, frame);
        case ZOLM_CS_MODIFY_CONTACT:
            return on_modify_contact(session, frame);
        case ZOLM_CS_AUTHORIZE:
            return on_authorize(session, frame);
        case ZOLM_CS_WP_REQUEST:
            return on_search(session, frame);
        case ZOLM_CS_SMS:
            return on_sms(session, frame);
        case ZOLM_CS_GET_WEBS_SESSION:
            return on_webs_session(session, frame);
        default:
            log_.event(session, who(session),
                       "ignored unknown packet " + std::to_string(frame.msg));
    }
}

void Service::disconnected(int session) {
    auto it = sessions_.find(session);
    if (it == sessions_.end()) return;
    // Must precede the erase, since sign_out() reads the account from the session state.
    sign_out(session);
    log_.event(session, "", "disconnected");
    sessions_.erase(it);
}

void Service::tick(Clock::time_point now) {
    now_ = now;
    while (!timers_.empty() && timers_.begin()->first <= now) {
        // Taken out of the map before it runs, because an action may call after() and change
        // timers_. A timer it adds with no delay is due at once and runs in this same loop.
        auto action = std::move(timers_.begin()->second);
        timers_.erase(timers_.begin());
        action();
    }
    auto limit = std::chrono::seconds(world_.settings.ping_period + world_.settings.ping_margin);
    // Collected first, because drop() erases from sessions_ and would break the loop over it.
    std::vector<int> silent;
    for (const auto& [session, state] : sessions_)
        if (now - state.last_seen > limit) silent.push_back(session);
    for (int session : silent) drop(session, "no ping within the ping period");
}

Clock::time_point Service::next_deadline(Clock::time_point now) const {
    // Waiting at most a second lets tick() notice silent clients even with no timer set. An
    // overdue timer gives a time in the past.
    Clock::time_point next = now + std::chrono::seconds(1);
    if (!timers_.empty() && timers_.begin()->first < next) next = timers_.begin()->first;
    return next;
}

void Service::drop(int session, const std::string& why) {
    log_.event(session, who(session), "dropped: " + why);
    // Closes without flushing, then cleans up right away; a later disconnected() for this session
    // finds nothing and returns.
    outbox_.close(session, false);
    disconnected(session);
}

void Service::send(int session, Bytes packet) {
    if (packet.size() >= ZOLM_HEADER_SIZE) {
        // The header holds 4-byte fields: magic at 0, version at 4, seq at 8 and msg at 12.
        uint32_t msg = load_u32(packet.data() + 12), seq = load_u32(packet.data() + 8);
        log_.packet(session, who(session), "->", msg, seq, packet.size() - ZOLM_HEADER_SIZE);
    }
    outbox_.send(session, std::move(packet));
}

uint32_t Service::next_seq(int session) {
    auto it = sessions_.find(session);
    // Incremented before use, so a session's first number is 1; 0 means the session is unknown.
    return it == sessions_.end() ? 0 : ++it->second.seq;
}

int Service::session_of(const std::string& account) const {
    auto it = online_.find(account);
    return it == online_.end() ? -1 : it->second;
}

Account* Service::account_of(int session) {
    auto it = sessions_.find(session);
    // Null both for an unknown session and for one not signed in, so callers outside the signed-in
    // handlers must check.
    if (it == sessions_.end() || it->second.account.empty()) return nullptr;
    return world_.find(it->second.account);
}

std::string Service::who(int session) const {
    auto it = sessions_.find(session);
    return it == sessions_.end() ? std::string() : it->second.account;
}

void Service::after(Clock::duration delay, std::function<void()> action) {
    // Measured from the time of the latest event, not from a fresh clock reading. Timers due at
    // the same moment run in the order they were added.
    timers_.emplace(now_ + delay, std::move(action));
}

}  // namespace devserver
