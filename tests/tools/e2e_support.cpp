#include "e2e_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <charconv>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "file_bytes.h"

namespace e2e {

// Many expectations rest on this text. The order of ann's contacts gives Bob the id 20 and Echo
// 21, and group numbers are positions in the groups array. Ann and Bob list each other, while cid
// starts without contacts, which lets the tests add him.
const char* const kWorld = R"({
  "ping_period": 30, "reply_delay_ms": 50,
  "accounts": [
    {"login": "ann@kiv.test", "password": "ann-secret", "nickname": "Ann",
     "groups": [{"name": "Friends"}],
     "contacts": [{"email": "bob@kiv.test", "nick": "Bob", "group": 0},
                  {"email": "echo@kiv.test", "nick": "Echo", "group": 0}],
     "profile": {"FirstName": "Ann", "LastName": "Archer", "Location": "Testville"}},
    {"login": "bob@kiv.test", "password": "bob-secret", "nickname": "Bob",
     "groups": [{"name": "Friends"}],
     "contacts": [{"email": "ann@kiv.test", "nick": "Ann", "group": 0}],
     "profile": {"FirstName": "Robert", "LastName": "Baker", "Location": "Testville"}},
    {"login": "cid@kiv.test", "password": "cid-secret", "nickname": "Cid",
     "groups": [{"name": "General"}]},
    {"login": "echo@kiv.test", "bot": "echo"}
  ]})";

namespace {

int port_after(const std::string& line, const std::string& key) {
    size_t at = line.find(key + "=");
    if (at == std::string::npos) return 0;
    size_t colon = line.find(':', at);
    if (colon == std::string::npos) return 0;
    int port = 0;
    std::from_chars(line.data() + colon + 1, line.data() + line.size(), port);
    return port;
}

// Constructing a std::string from a null pointer is undefined, so null becomes an empty string.
// Tests therefore cannot tell an absent text from an empty one.
std::string text_of(const char* s) {
    return s ? s : "";
}

void copy_message(Event& e, uint32_t flags, const char* from, const char* txt, const TDovRTF& rtf) {
    e.flags = flags;
    e.from = text_of(from);
    e.text = text_of(txt);
    e.rtf = text_of(rtf.text);
    e.back = rtf.back;
}

// Copies texts and lists into the Event, so nothing in it points into the packet and it can be
// read after the handler has returned.
Event copy_event(int code, const TDovPacket* pkt) {
    Event e;
    e.code = code;
    e.seq = pkt->seq;
    e.msg = pkt->msg;
    // With an error code the payload is left unread, and such an event has just its code, number
    // and message type filled in.
    if (code != 0) return e;
    const auto& u = pkt->u;
    switch (pkt->msg) {
        case ZOLM_CS_MESSAGE_ACK:
            e.id = u.message.msg_id;
            copy_message(e, u.message.flags, u.message.from, u.message.txt, u.message.rtf);
            break;
        case ZOLM_CS_OFFLINE_MESSAGE_ACK:
            copy_message(e, u.offline_message.flags, u.offline_message.from, u.offline_message.txt,
                         u.offline_message.rtf);
            // The identifier is eight raw bytes without a terminator, so it is copied by length
            // and zero bytes inside it are kept.
            e.uidl.assign(reinterpret_cast<const char*>(u.offline_message.uidl), 8);
            break;
        case ZOLM_CS_MESSAGE_STATUS:
            e.status = u.message_status.status;
            break;
        case ZOLM_CS_USER_STATUS:
            e.status = u.user_status.status;
            e.from = text_of(u.user_status.user);
            e.text = text_of(u.user_status.status_title);
            break;
        case ZOLM_CS_LOGOUT:
            e.status = u.logout.reason;
            break;
        case ZOLM_CS_ADD_CONTACT_ACK:
        case ZOLM_CS_MODIFY_CONTACT_ACK:
            e.status = u.contact_status.status;
            e.id = u.contact_status.contact_id;
            break;
        case ZOLM_CS_AUTHORIZE_ACK:
            e.from = text_of(u.authorized.user);
            break;
        case ZOLM_CS_GET_WEBS_SESSION_ACK:
            e.status = u.webs_session.status;
            e.text = text_of(u.webs_session.session);
            break;
        case ZOLM_CS_SMS_ACK:
            e.status = u.sms_ack.status;
            break;
        case ZOLM_CS_MAILBOX_STATUS:
            // Both mail packets put the unread count into id, so a test reads it from the same
            // place.
            e.id = u.mailbox_status.unread;
            break;
        case ZOLM_CS_NEW_MAIL:
            e.id = u.mailbox_status_2.unread;
            e.from = text_of(u.mailbox_status_2.from);
            e.text = text_of(u.mailbox_status_2.subject);
            break;
        case ZOLM_CS_CONTACT_LIST:
            e.status = u.contact_list.status;
            for (uint32_t i = 0; i < u.contact_list.group_num; ++i)
                e.groups.push_back(text_of(u.contact_list.groups[i].name));
            for (uint32_t i = 0; i < u.contact_list.contact_num; ++i) {
                // Removed contacts are copied like the others; their flags tell them apart, and
                // the index in the vector equals the index in the packet.
                const TDovContact& c = u.contact_list.contacts[i];
                e.contacts.push_back({text_of(c.email), text_of(c.nick), c.group, c.flags,
                                      c.server_flags, c.status});
            }
            break;
        case ZOLM_CS_ANKETA_INFO:
            e.status = u.anketa.status;
            for (uint32_t i = 0; i < u.anketa.fields_num && u.anketa.fields; ++i)
                e.fields.push_back(text_of(u.anketa.fields[i]));
            for (uint32_t r = 0; r < u.anketa.rows_num; ++r) {
                // Each row gets fields_num cells in the order of the column names, so cell i of a
                // row belongs to fields[i].
                e.rows.emplace_back();
                for (uint32_t i = 0; i < u.anketa.fields_num; ++i)
                    e.rows.back().push_back(text_of(u.anketa.rows[r][i]));
            }
            break;
        default:
            break;
    }
    return e;
}

}  // namespace

std::string DevServer::serverProgram() {
    return KIV_DEVSERVER_PROGRAM;
}
std::string DevServer::probeProgram() {
    return KIV_PROBE_PROGRAM;
}

// Returns once the ports are known, so a constructed DevServer can be used at once. If the program
// cannot be started, exits early or stays silent for ten seconds, the constructor throws.
DevServer::DevServer(const std::string& world_json, const std::string& log_level)
    : dir_("kiv-devserver") {
    std::string world = dir_.path() + "/world.json";
    kivtest::writeBytes(world, world_json);
    std::string program = serverProgram();
    if (!process_.start({program, "--world", world, "--log", log_level}, dir_.path() + "/log"))
        throw std::runtime_error("cannot start " + program);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string text = log();
        size_t at = text.find("listening ");
        // Waits for the line break as well, since the log may be read while the line is being
        // written. A port 40123 cut off after "401" would otherwise be taken as 401.
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            std::string line = text.substr(at, text.find('\n', at) - at);
            port_ = port_after(line, "server");
            broker_port_ = port_after(line, "broker");
            control_port_ = port_after(line, "control");
            return;
        }
        // A process that has ended will not write the line any more, so the wait stops early and
        // the exception shows its log.
        if (!process_.running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("the stand-in did not come up:\n" + log());
}

// Reads the file anew at each call, so the text includes what the server has written up to then.
std::string DevServer::log() const {
    return kivtest::fileBytes(dir_.path() + "/log");
}

// Uses a new connection for each command and returns the answer line without its line break. If
// the connection fails or no answer comes, the result is empty, which differs from the "ok" that
// tests compare with.
std::string DevServer::control(const std::string& line) const {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(control_port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        std::string request = line + "\n";
        (void)!write(fd, request.data(), request.size());
        char c;
        // The answer is read byte by byte up to the line break. The limit of 5000 ms applies to
        // each byte, not to the whole answer, and whatever arrived before a timeout or a closed
        // connection is returned.
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 5000) == 1 && read(fd, &c, 1) == 1 && c != '\n') answer.push_back(c);
    }
    close(fd);
    return answer;
}

// An empty proxy URL is passed on as null. The handler is set before any login, so events of the
// sign-in reach the queue. The core keeps the address of this object, which must therefore stay in
// place until dovFree.
Client::Client(const std::string& host, int port, proxy_type_t proxy,
               const std::string& proxy_url) {
    pcon_ = dovInit(host.c_str(), port, proxy, proxy_url.empty() ? nullptr : proxy_url.c_str());
    if (!pcon_) throw std::runtime_error("dovInit failed");
    dovSetHandler(pcon_, &Client::callback, this);
}

Client::~Client() {
    // Members are destroyed after this body, so the mutex and the queue still exist if the
    // callback runs during the call.
    dovFree(pcon_);
}

// Returns the core's result code, such as DOV_OK or DOV_LOGIN_REJECT. The contact list is not part
// of it and arrives as an event.
int Client::login(const std::string& user, const std::string& password, unsigned status) {
    return dovConnect(pcon_, user.c_str(), password.c_str(), status, "STATUS_ONLINE", nullptr, "",
                      0x17, "kiv-e2e", "ru", "kiv e2e test", 10);
}

// A static function, because the core takes a plain function pointer; the object comes back
// through data. The packet is copied before the mutex is taken, which keeps the locked part short.
int Client::callback(TDovConnection*, int code, TDovPacket* pkt, void* data) {
    auto* self = static_cast<Client*>(data);
    Event e = copy_event(code, pkt);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->events_.push_back(std::move(e));
    self->changed_.notify_all();
    return 0;
}

// Searches from the oldest event and removes the first match; the others stay queued for later
// waits, so a test need not wait in order of arrival. The match function runs with the mutex held
// and must not call waitFor on the same client.
std::optional<Event> Client::waitFor(const std::function<bool(const Event&)>& match,
                                     std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        for (auto it = events_.begin(); it != events_.end(); ++it)
            if (match(*it)) {
                Event e = std::move(*it);
                events_.erase(it);
                return e;
            }
        // The time is checked after the search, so an event already queued is found even with a
        // limit of zero. A wake-up without a matching event just leads to another search.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        changed_.wait_until(lock, deadline);
    }
}

std::optional<Event> Client::waitForMsg(uint32_t msg, std::chrono::milliseconds limit) {
    // Requiring code 0 keeps error events out, for instance a dropped connection, which carries
    // the logout type together with an error code.
    return waitFor([msg](const Event& e) { return e.code == 0 && e.msg == msg; }, limit);
}

// Without RTF the message goes out as plain text and back is ignored. The return value is the
// number that the delivery report repeats. The casts drop const because the core's parameters are
// declared without it.
int Client::send(const std::string& to, const std::string& text, const char* rtf, uint32_t back) {
    char* address = const_cast<char*>(to.c_str());
    TDovRTF rich{const_cast<char*>(rtf), back};
    return dovSendMessage(pcon_, 1, &address, 0, text.c_str(), rtf ? &rich : nullptr);
}

}  // namespace e2e
