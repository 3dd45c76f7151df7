// Hello, sign-in, what a fresh session receives, and signing out.
#include "service.h"
#include "text_codec.h"
#include "wire.h"

namespace devserver {

using namespace wire;

void Service::on_hello(int session, const Frame& frame) {
    sessions_[session].hello = true;
    // The client is told the bare period; tick() allows ping_margin seconds on top before dropping
    // it.
    send(session, hello_ack(frame.seq, world_.settings.ping_period));
}

void Service::on_login(int session, const Frame& frame) {
    SessionState& state = sessions_[session];
    if (!state.account.empty()) {
        log_.event(session, who(session), "second login on one connection ignored");
        return;
    }
    auto request = parse_login(frame.body);
    if (!state.hello || !request) {
        log_.event(session, "", !state.hello ? "login before hello" : "malformed login packet");
        send(session, login_rej(frame.seq, "Invalid request"));
        return;
    }
    Account* account = world_.find(request->user);
    // An unknown user, a bot account and a wrong password all get the same reason text.
    if (!account || !account->bot.empty() || account->password != request->password) {
        log_.event(session, "", "login rejected for " + request->user);
        send(session, login_rej(frame.seq, "Invalid login"));
        return;
    }
    std::string key = ascii_lower(account->login);
    // The new login wins. The old session is not passed through sign_out(), so contacts don't see
    // the account go offline in between.
    if (int previous = session_of(key); previous >= 0) {
        log_.event(previous, key, "logged out: signed in again from " + state.peer);
        send(previous, logout(next_seq(previous), LOGOUT_NO_RELOGIN));
        online_.erase(key);
        // With the account cleared, sign_out() returns early when the old connection closes;
        // otherwise it would erase the new session's online_ entry and reset its presence.
        sessions_[previous].account.clear();
        std::erase_if(receipts_, [&](const auto& entry) { return entry.first.first == key; });
        // Flushes first, so that the logout packet still reaches the old client.
        outbox_.close(previous, true);
    }
    state.account = key;
    online_[key] = session;
    Presence presence;
    presence.status = request->status;
    presence.uri = request->uri;
    presence.title = request->title;
    presence.com_support = request->com_support;
    presence.user_agent = request->user_agent;
    // Stored directly rather than through set_presence(), because the broadcast belongs at the end
    // of start_session(), after the client has its own data.
    account->presence = presence;
    log_.event(session, key, "signed in (" + request->user_agent + ")");
    send(session, login_ack(frame.seq));
    start_session(session, *account);
}

void Service::start_session(int session, Account& account) {
    std::string unread = std::to_string(account.unread_mail);
    send(session, user_info(next_seq(session), {{"ZOLM.NICKNAME", account.nickname},
                                                {"MESSAGES.TOTAL", unread},
                                                {"MESSAGES.UNREAD", unread}}));
    send(session, contact_list(next_seq(session), contact_list_of(account)));
    send(session, mailbox_status(next_seq(session), account.unread_mail));
    // The list is not cleared here: messages are sent again at each sign-in until the client
    // deletes them. The boundary is "kiv-" plus the 8 uidl bytes as 16 hex digits, so it differs
    // wherever the uidl does.
    for (const StoredOffline& stored : account.offline) {
        std::string boundary =
            "kiv-" + hex_encode(std::string(stored.uidl.begin(), stored.uidl.end()));
        send(session, offline_message(next_seq(session), stored.uidl,
                                      offline_mime(stored.message, boundary)));
    }
    for (const auto& [from, blob] : account.pending_auth) {
        OutMessage request;
        // Numbered only now, as no id was stored. No pending receipt is recorded either, since the
        // sender got its report when the request was stored.
        request.msg_id = next_msg_id_++;
        request.flags = ZOLM_MSG_AUTHORIZE;
        request.from = from;
        request.text_item = blob;
        send(session, message_ack(next_seq(session), request));
    }
    account.pending_auth.clear();
    broadcast_presence(account);
}

void Service::sign_out(int session) {
    auto it = sessions_.find(session);
    if (it == sessions_.end() || it->second.account.empty()) return;
    // Copied, because the next line clears the original while the key is still needed.
    std::string key = it->second.account;
    it->second.account.clear();
    // Must come before the broadcast: is_online() looks here, and a leftover entry would make the
    // account still seem signed in.
    online_.erase(key);
    std::erase_if(receipts_, [&](const auto& entry) { return entry.first.first == key; });
    log_.event(session, key, "signed out");
    if (Account* account = world_.find(key)) {
        account->presence = Presence{};
        broadcast_presence(*account);
    }
}

}  // namespace devserver
