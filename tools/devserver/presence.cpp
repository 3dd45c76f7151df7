// Status changes and who sees which status.
#include "service.h"
#include "text_codec.h"
#include "wire.h"

namespace devserver {

using namespace wire;

namespace {

// Finds the live entry for login_key in owner's list. Only the entry's side is lowered here, so
// login_key must already be lower case. The pointer goes into owner.contacts and lasts only until
// that vector changes.
const Contact* entry_for(const Account& owner, const std::string& login_key) {
    for (const Contact& c : owner.contacts)
        if (!(c.flags & CONTACT_FLAG_REMOVED) && !c.email.empty() &&
            ascii_lower(c.email) == login_key)
            return &c;
    return nullptr;
}

}  // namespace

OutStatus out_status(const Presence& p, const std::string& user) {
    // Filled by position, so this list must follow the field order of OutStatus; swapped strings
    // would still compile.
    return {p.status, p.uri, p.title, p.desc, user, p.com_support, p.user_agent};
}

bool Service::is_online(const Account& account) const {
    // A bot counts as online without a session.
    return !account.bot.empty() || session_of(ascii_lower(account.login)) >= 0;
}

Presence Service::visible_presence(const Account& account, const std::string& watcher) const {
    if (!is_online(account)) return Presence{};
    // This is the account's own entry for the watcher, not the reverse. VIS2 there hides the
    // account outright and is tested first, so it wins over VIS4, which only lifts invisibility.
    const Contact* entry = entry_for(account, watcher);
    if (entry && (entry->flags & CONTACT_FLAG_VIS2)) return Presence{};
    if ((account.presence.status & ZOLM_STATUS_FLAG_INVISIBLE) &&
        !(entry && (entry->flags & CONTACT_FLAG_VIS4)))
        return Presence{};
    return account.presence;
}

void Service::broadcast_presence(const Account& account) {
    std::string key = ascii_lower(account.login);
    for (const auto& [watcher_key, session] : online_) {
        const Account* watcher = world_.find(watcher_key);
        // Packets go only to signed-in accounts that list this one, and each gets the status
        // computed for it.
        if (watcher_key == key || !watcher || !entry_for(*watcher, key)) continue;
        OutStatus out = out_status(visible_presence(account, watcher_key), account.login);
        send(session, user_status(next_seq(session), out));
    }
}

void Service::set_presence(Account& account, const Presence& presence) {
    account.presence = presence;
    broadcast_presence(account);
}

size_t Service::status_storm(int watcher, size_t count, const Presence& presence) {
    const Account* owner = account_of(watcher);
    size_t sent = 0;
    // Skipped entries don't use up count, and a short list gives a result below it. No stored
    // presence changes.
    for (const Contact& c : owner->contacts) {
        if (sent == count) break;
        if ((c.flags & (CONTACT_FLAG_REMOVED | CONTACT_FLAG_PHONE)) || c.email.empty()) continue;
        send(watcher, user_status(next_seq(watcher), out_status(presence, c.email)));
        ++sent;
    }
    return sent;
}

void Service::on_change_status(int session, const Frame& frame) {
    auto request = parse_change_status(frame.body);
    Account* account = account_of(session);
    if (!request) {
        log_.event(session, who(session), "malformed status change ignored");
        return;
    }
    // Starting from a copy keeps user_agent, which this handler does not set.
    Presence p = account->presence;
    p.status = request->status;
    p.uri = request->uri;
    p.title = request->title;
    p.desc.clear();
    p.com_support = request->com_support;
    set_presence(*account, p);
}

}  // namespace devserver
