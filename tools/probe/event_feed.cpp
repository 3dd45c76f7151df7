/*
 * Turns the packets a connection callback receives into ProbeEvents, each with a kind, JSON fields
 * and a line of text, and queues them for another thread. EventFeed::callback runs describe on the
 * packet, then appends the results under the mutex and wakes the reader; next takes them out in
 * order, waiting up to a deadline. describe picks the wording by message code and yields at least
 * one event for each packet, since unknown codes get a generic one. Events hold copies of the
 * packet's strings, so they can outlive the packet.
 */
#include "event_feed.h"

#include <cstdio>
#include <cstring>

namespace probe {

namespace {

// Building a std::string from a null pointer is undefined, so packet strings pass through here and
// a null one reads as empty.
std::string text_of(const char* s) {
    return s ? s : "";
}

// Leaves code, msg and seq unset; describe stamps them on all events of a packet at the end.
ProbeEvent make(const char* kind, nlohmann::json fields, std::string text) {
    ProbeEvent e;
    e.kind = kind;
    e.fields = std::move(fields);
    e.text = std::move(text);
    return e;
}

// Reports one event per group and contact that is not removed, then a summary. A failed list gives
// a single event of the same "contact-list" kind, told apart by its "status" field, and the
// entries are not looked at.
void describe_contact_list(const TDovContactList& list, std::vector<ProbeEvent>& out) {
    if (list.status != 0) {
        out.push_back(make("contact-list", {{"status", list.status}},
                           "no list (status " + std::to_string(list.status) + ")"));
        return;
    }
    for (uint32_t i = 0; i < list.group_num; ++i) {
        const TDovGroup& g = list.groups[i];
        // Skipping does not renumber: i remains the index in the full list, which is what a
        // contact's group field refers to.
        if (g.flags & CONTACT_FLAG_REMOVED) continue;
        out.push_back(make("group", {{"id", i}, {"name", text_of(g.name)}},
                           std::to_string(i) + " " + text_of(g.name)));
    }
    for (uint32_t i = 0; i < list.contact_num; ++i) {
        const TDovContact& c = list.contacts[i];
        if (c.flags & CONTACT_FLAG_REMOVED) continue;
        bool phone = c.flags & CONTACT_FLAG_PHONE;
        std::string who = phone ? "phone " + text_of(c.phone) : text_of(c.email);
        // A phone contact gets fixed words in the text line, but its raw status still goes into
        // the fields below.
        std::string state = phone ? "phone contact" : status_words(c.status, c.spec_status_uri);
        if (c.server_flags & CONTACT_SERVER_FLAG_NOT_AUTHORIZED) state += ", not authorized";
        // The group number comes from the packet, so it is checked against group_num before it
        // indexes the array; one out of range shows as "?". Phone contacts never reach the lookup.
        // A removed group still lends its name to its contacts.
        std::string group = phone                       ? "phones"
                            : c.group >= list.group_num ? "?"
                                                        : text_of(list.groups[c.group].name);
        std::string line = "[" + group + "] ";
        line += text_of(c.nick);
        line += " <" + who + "> ";
        line += state;
        out.push_back(make("contact",
                           {{"id", i + 20},
                            {"email", text_of(c.email)},
                            {"nick", text_of(c.nick)},
                            {"group", c.group},
                            {"status", c.status},
                            {"status_name", status_name(c.status, c.spec_status_uri)},
                            {"status_uri", text_of(c.spec_status_uri)},
                            {"phone", text_of(c.phone)},
                            {"flags", c.flags},
                            {"server_flags", c.server_flags}},
                           std::move(line)));
    }
    // The summary comes last, so that the step it completes is reported after the list.
    out.push_back(make("contact-list", {{"groups", list.group_num}, {"contacts", list.contact_num}},
                       std::to_string(list.group_num) + " groups, " +
                           std::to_string(list.contact_num) + " contacts"));
}

// Digits are produced from the lowest up and inserted in front, without padding: 1024 leaves 0, 0
// and 4 and gives "0x400". The do-while makes zero come out as "0x0" rather than a bare prefix.
std::string hex(uint32_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    return "0x" + text;
}

// What a message that carries no text is, by its flags ("" for a text).
const char* message_kind(uint32_t flags) {
    // The first match wins, so a message flagged as both typing and authorization counts as a
    // typing notice. The result is never null, which lets the caller test its first character.
    return flags & ZOLM_MSG_TYPING      ? "typing notice"
           : flags & ZOLM_MSG_AUTHORIZE ? "authorization request"
           : flags & ZOLM_MSG_WAKEUP    ? "wake-up"
                                        : "";
}

// Delivery report statuses the stand-in and the service use; others by number.
std::string delivery_name(uint32_t status) {
    switch (status) {
        case 0:
            return "delivered";
        case 0x8001:
            return "refused: no such user";
        default:
            return "refused";
    }
}

// Without showText the text itself appears neither in the line nor in the fields, only its length
// in bytes, which for UTF-8 can exceed the number of characters. Rich text is only ever reported
// as present or not.
ProbeEvent describe_message(const char* kind, uint32_t flags, const char* from, const char* txt,
                            const char* rtf, const char* date, bool showText) {
    size_t length = txt ? std::strlen(txt) : 0;
    const char* notice = message_kind(flags);
    // A notice takes precedence over showText in the line; the text, if asked for, is then found
    // only in the fields.
    std::string what = *notice != '\0' ? std::string(notice) + " (flags " + hex(flags) + ")"
                       : showText      ? "\"" + text_of(txt) + "\""
                                       : std::to_string(length) + " bytes of text";
    if (rtf) what += ", rich text";
    nlohmann::json fields = {{"from", text_of(from)},
                             {"flags", flags},
                             {"text_bytes", length},
                             {"rich_text", rtf != nullptr}};
    // Optional keys are left out rather than set to null, so a reader has to check for "notice",
    // "date" and "text" before using them.
    if (*notice != '\0') fields["notice"] = notice;
    if (date) fields["date"] = date;
    if (showText) fields["text"] = text_of(txt);
    return make(
        kind, fields,
        "from " + text_of(from) + ": " + what + (date ? " (" + std::string(date) + ")" : ""));
}

}  // namespace

std::string status_name(uint32_t status, const char* uri) {
    // Tested as a bit and before the switch, because the flag comes combined with other status
    // bits and the sum would match no case.
    if (status & ZOLM_STATUS_FLAG_INVISIBLE) return "invisible";
    switch (status) {
        case ZOLM_STATUS_OFFLINE:
            return "offline";
        case ZOLM_STATUS_ONLINE:
            return "online";
        case ZOLM_STATUS_AWAY:
            return "away";
        case ZOLM_STATUS_URI:
            // This one status value covers several states that only the uri tells apart. The
            // comparison is case-sensitive; an unknown uri is returned as it is, and a null or
            // empty one becomes "custom".
            if (uri && std::strcmp(uri, "status_dnd") == 0) return "do not disturb";
            if (uri && std::strcmp(uri, "status_chat") == 0) return "free for chat";
            return uri && *uri ? uri : "custom";
        default:
            return "unknown";
    }
}

std::string status_words(uint32_t status, const char* uri) {
    return status_name(status, uri) + " (status " + hex(status) + ")";
}

std::string delivery_words(uint32_t status) {
    return delivery_name(status) + " (status " + hex(status) + ")";
}

// pkt must not be null even when code reports an error, because msg and seq are read from it for
// every event at the end. On an error the body in u is left alone.
std::vector<ProbeEvent> describe(int code, const TDovPacket* pkt, bool showText) {
    std::vector<ProbeEvent> out;
    if (code != 0) {
        out.push_back(make("error", {{"code", code}, {"text", dovError(code)}}, dovError(code)));
    } else {
        // msg decides which member of u is meaningful, so each case reads only the one that
        // belongs to its code.
        const auto& u = pkt->u;
        switch (pkt->msg) {
            case ZOLM_CS_CONTACT_LIST:
                describe_contact_list(u.contact_list, out);
                break;
            case ZOLM_CS_USER_STATUS:
                out.push_back(
                    make("status",
                         {{"user", text_of(u.user_status.user)},
                          {"status", u.user_status.status},
                          {"status_name",
                           status_name(u.user_status.status, u.user_status.spec_status_uri)},
                          {"status_uri", text_of(u.user_status.spec_status_uri)}},
                         text_of(u.user_status.user) + " is " +
                             status_words(u.user_status.status, u.user_status.spec_status_uri)));
                break;
            case ZOLM_CS_MESSAGE_ACK:
                // A live message passes no date, so its event has no "date" field; the offline
                // case below supplies one.
                out.push_back(describe_message("message", u.message.flags, u.message.from,
                                               u.message.txt, u.message.rtf.text, nullptr,
                                               showText));
                break;
            case ZOLM_CS_OFFLINE_MESSAGE_ACK:
                out.push_back(describe_message("offline", u.offline_message.flags,
                                               u.offline_message.from, u.offline_message.txt,
                                               u.offline_message.rtf.text, u.offline_message.date,
                                               showText));
                break;
            case ZOLM_CS_MESSAGE_STATUS:
                out.push_back(make("delivery",
                                   {{"seq", pkt->seq},
                                    {"status", u.message_status.status},
                                    {"status_name", delivery_name(u.message_status.status)}},
                                   "report for message " + std::to_string(pkt->seq) + ": " +
                                       delivery_words(u.message_status.status)));
                // Set on the event itself as well as in the JSON, so the status can be read
                // without going through the fields. No other kind sets it here.
                out.back().status = u.message_status.status;
                break;
            case ZOLM_CS_MAILBOX_STATUS:
                out.push_back(make("mailbox", {{"unread", u.mailbox_status.unread}},
                                   std::to_string(u.mailbox_status.unread) + " unread letters"));
                break;
            case ZOLM_CS_NEW_MAIL:
                out.push_back(
                    make("new-mail", {{"unread", u.mailbox_status_2.unread}},
                         "a new letter, " + std::to_string(u.mailbox_status_2.unread) + " unread"));
                break;
            case ZOLM_CS_USER_INFO:
                out.push_back(make("user-info", {{"params", u.user_info.param_num}},
                                   std::to_string(u.user_info.param_num) + " account parameters"));
                break;
            case ZOLM_CS_LOGOUT:
                out.push_back(
                    make("logout", {{"reason", u.logout.reason}},
                         "logged out by the server, reason " + std::to_string(u.logout.reason)));
                break;
            case ZOLM_CS_CONNECTION_PARAMS:
                out.push_back(make("ping-period", {{"seconds", u.connection_params.ping_period}},
                                   std::to_string(u.connection_params.ping_period) + " s"));
                break;
            case ZOLM_CS_AUTHORIZE_ACK:
                out.push_back(make("authorized", {{"user", text_of(u.authorized.user)}},
                                   "by " + text_of(u.authorized.user)));
                break;
            default:
                out.push_back(
                    make("packet", {{"msg", pkt->msg}}, "code " + std::to_string(pkt->msg)));
        }
    }
    // All events of one packet share the same code, msg and seq, so the entries of a contact list
    // can be traced to the packet they came from.
    for (ProbeEvent& e : out) {
        e.code = code;
        e.msg = pkt->msg;
        e.seq = pkt->seq;
    }
    return out;
}

// data must be the EventFeed registered with the callback, and it must outlive the connection's
// use of it.
int EventFeed::callback(TDovConnection*, int code, TDovPacket* pkt, void* data) {
    auto* feed = static_cast<EventFeed*>(data);
    // Done before taking the lock, so a long contact list does not hold up a reader. The whole
    // batch is then queued under one lock and stays together.
    std::vector<ProbeEvent> events = describe(code, pkt, feed->show_text_);
    std::lock_guard<std::mutex> lock(feed->mutex_);
    for (ProbeEvent& e : events) feed->events_.push_back(std::move(e));
    // One wake-up is enough for a single reader even after several events, because next looks at
    // the queue before it waits.
    feed->ready_.notify_one();
    return 0;
}

std::optional<ProbeEvent> EventFeed::next(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate guards against spurious wake-ups and is also checked once the deadline has
    // passed, so an event already queued is returned even for a deadline in the past. nullopt
    // means the queue was still empty.
    if (!ready_.wait_until(lock, deadline, [&] { return !events_.empty(); })) return std::nullopt;
    ProbeEvent e = std::move(events_.front());
    events_.pop_front();
    return e;
}

}  // namespace probe
