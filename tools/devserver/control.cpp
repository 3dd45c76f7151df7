// The line-based control interface for tests and demos.
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "rich_text.h"
#include "service.h"
#include "text_codec.h"
#include "wire.h"

namespace devserver {

using namespace wire;

namespace {

// The literals join into one string without line breaks, because an answer must fit on one line.
constexpr const char* kHelp =
    "ok commands: who | send FROM TO TEXT | send-rich FROM TO TEXT | status ACCOUNT STATUS "
    "[TITLE] | mail ACCOUNT SENDER SUBJECT | drop ACCOUNT | logout ACCOUNT REASON | "
    "ping-period ACCOUNT SECONDS | withhold ACCOUNT COUNT | raw ACCOUNT HEX | stall ACCOUNT "
    "SECONDS | garbage ACCOUNT "
    "BYTES | offline ACCOUNT | contacts ACCOUNT | quit";

// Splits off `count` words; the rest of the line (may hold spaces) comes last.
std::vector<std::string> split(const std::string& line, size_t count) {
    // With count 4, "send a b hi there" gives "send", "a", "b" and "hi there". A shorter line
    // gives fewer words, so callers must check the size before they index.
    std::vector<std::string> words;
    size_t pos = 0;
    while (words.size() < count) {
        pos = line.find_first_not_of(' ', pos);
        if (pos == std::string::npos) return words;
        // The last wanted word runs to the end of the line, including any trailing spaces.
        size_t end = words.size() + 1 == count ? line.size() : line.find(' ', pos);
        if (end == std::string::npos) end = line.size();
        words.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

// Accepts plain digits only, without sign or spaces. Nine digits reach at most 999999999, which
// fits in 32 bits; a tenth could go past 4294967295.
bool to_number(const std::string& text, uint32_t& value) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = uint32_t(std::stoul(text));
    return true;
}

// dump() without an indent writes everything on one line, as the protocol needs. Removed entries
// are listed as well and can be told by their flags.
std::string contacts_json(const Account& account) {
    nlohmann::json out = {{"groups", nlohmann::json::array()},
                          {"contacts", nlohmann::json::array()}};
    for (const Group& g : account.groups)
        out["groups"].push_back({{"name", g.name}, {"flags", g.flags}});
    for (const Contact& c : account.contacts)
        out["contacts"].push_back({{"email", c.email},
                                   {"nick", c.nick},
                                   {"group", c.group},
                                   {"flags", c.flags},
                                   {"server_flags", c.server_flags},
                                   {"phone", c.phone}});
    return out.dump();
}

// The commands whose second word names an account.
bool names_account(const std::string& command) {
    // A new account command must be added here as well as in Service::control, which otherwise
    // rejects it as unknown before its branch is reached.
    static const char* const kCommands[] = {
        "send",   "send-rich",   "status", "mail",  "offline", "contacts", "drop",
        "logout", "ping-period", "raw",    "stall", "storm",   "garbage",  "withhold"};
    for (const char* known : kCommands)
        if (command == known) return true;
    return false;
}

}  // namespace

// Runs one command and returns its answer line. The command and account names are checked first,
// then each branch splits the line again into as many words as it needs, so that its last argument
// may hold spaces.
std::string Service::control(const std::string& line, Clock::time_point now) {
    now_ = now;
    std::vector<std::string> head = split(line, 2);
    if (head.empty()) return "error empty command";
    const std::string command = head[0];
    if (command != "help" && command != "who" && !names_account(command))
        return "error unknown command " + command + " (try help)";
    {
        // Three parts are needed to isolate the account: in a split into two, the second part
        // would be the whole rest of the line.
        std::vector<std::string> words = split(line, 3);
        if (words.size() > 1 && !world_.find(words[1])) return "error unknown account " + words[1];
    }
    // The count is of arguments; the extra one is the command word, so args(3) gives up to four
    // words and w[1] is the first argument.
    auto args = [&](size_t count) { return split(line, count + 1); };
    auto account_arg = [&](const std::vector<std::string>& words) -> Account* {
        return words.size() > 1 ? world_.find(words[1]) : nullptr;
    };
    // Sessions are looked up by lower-case login, so the name typed in the command has to be
    // lowered first.
    auto session_arg = [&](const std::vector<std::string>& words) {
        return words.size() > 1 ? session_of(ascii_lower(words[1])) : -1;
    };

    if (command == "help") return kHelp;
    if (command == "who") {
        std::string out = "ok";
        for (const auto& [key, session] : online_) out += " " + key;
        return out;
    }
    if (command == "send" || command == "send-rich") {
        auto w = args(3);
        Account* from = account_arg(w);
        if (w.size() < 4 || !from) return "error usage: send FROM TO TEXT";
        OutMessage m;
        m.text_item = utf8_to_utf16le(w[3]);
        if (command == "send-rich") {
            // The plain text set above stays in the message next to its rich form.
            m.rtf_item = pack_rich_text({rtf_document(w[3]), NO_BACKGROUND});
            m.flags = ZOLM_MSG_RTF;
        }
        // Only the sender has been looked up so far; an unknown recipient shows up as a false
        // result from deliver.
        return deliver(from->login, w[2], m, nullptr) ? "ok" : "error unknown recipient";
    }
    if (command == "status") {
        auto w = args(3);
        Account* account = account_arg(w);
        Presence p;
        if (w.size() < 3 || !account || !parse_status_name(w[2], p))
            return "error usage: status ACCOUNT online|away|dnd|chat|invisible|offline|NUMBER "
                   "[TITLE]";
        if (w.size() > 3) p.title = w[3];
        // The new presence starts empty, so what the account has stored about its client is
        // carried over; otherwise a status change would erase it.
        p.user_agent = account->presence.user_agent;
        p.com_support = account->presence.com_support;
        // A signed-in client is told of its own new status first. For a signed-out account this
        // step is skipped and only the stored presence changes.
        if (int session = session_arg(w); session >= 0)
            send(session, change_status(next_seq(session), out_status(p, "")));
        set_presence(*account, p);
        return "ok";
    }
    if (command == "mail") {
        auto w = args(3);
        Account* account = account_arg(w);
        if (w.size() < 4 || !account) return "error usage: mail ACCOUNT SENDER SUBJECT";
        new_mail(*account, w[2], w[3]);
        return "ok";
    }
    if (command == "offline") {
        auto w = args(1);
        Account* account = account_arg(w);
        if (!account) return "error usage: offline ACCOUNT";
        return "ok " + std::to_string(account->offline.size());
    }
    if (command == "withhold") {
        auto w = args(2);
        Account* account = account_arg(w);
        uint32_t count = 0;
        if (w.size() < 3 || !account || !to_number(w[2], count))
            return "error usage: withhold ACCOUNT COUNT";
        // The new count replaces the old one and is not added to it, so 0 ends the withholding.
        account->withheld_reports = count;
        return "ok";
    }
    if (command == "contacts") {
        auto w = args(1);
        Account* account = account_arg(w);
        if (!account) return "error usage: contacts ACCOUNT";
        return "ok " + contacts_json(*account);
    }

    // The commands below act on a signed-in client.
    auto w = args(2);
    // From here on a missing session ends the command, so the branches below can use session
    // without checking it.
    int session = session_arg(w);
    if (session < 0) {
        return w.size() > 1 ? "error " + w[1] + " is not signed in"
                            : "error usage: " + command + " ACCOUNT ...";
    }
    // number stays 0 unless the third part is wholly numeric. Commands that need a number test
    // has_number and otherwise fall through to the last error.
    uint32_t number = 0;
    bool has_number = w.size() > 2 && to_number(w[2], number);
    if (command == "drop") {
        drop(session, "by the control interface");
        return "ok";
    }
    if (command == "logout" && has_number) {
        // The packet goes to the outbox before the close, and the session is signed out last,
        // because next_seq still needs it here.
        send(session, logout(next_seq(session), number));
        outbox_.close(session, true);
        sign_out(session);
        return "ok";
    }
    if (command == "ping-period" && has_number && number > 0) {
        send(session, connection_params(next_seq(session), number));
        return "ok";
    }
    if (command == "raw" && w.size() > 2) {
        // The decoded bytes go out without an added header, so a test has to supply the whole
        // packet, header included.
        auto bytes = hex_decode(w[2]);
        if (!bytes) return "error usage: raw ACCOUNT HEX";
        outbox_.send(session, Bytes(bytes->begin(), bytes->end()));
        return "ok";
    }
    if (command == "stall" && has_number) {
        outbox_.stall(session, std::chrono::seconds(number));
        return "ok";
    }
    if (command == "storm") {
        // storm ACCOUNT COUNT STATUS: COUNT contacts change status at once.
        auto words = args(3);
        // The line was split again into four parts because w holds the count and the status
        // together: for "storm a 5 away", w[2] is "5 away".
        uint32_t count = 0;
        Presence p;
        if (words.size() < 4 || !to_number(words[2], count) || !parse_status_name(words[3], p))
            return "error usage: storm ACCOUNT COUNT STATUS";
        return "ok " + std::to_string(status_storm(session, count, p));
    }
    if (command == "garbage" && has_number && number > 0) {
        std::mt19937 random(std::random_device{}());
        Bytes junk(number);
        for (uint8_t& b : junk) b = uint8_t(random());
        // Flipping all bits of the low magic byte guarantees a mismatch, even if the random bytes
        // happened to form a header. Writing to junk[0] needs at least one byte, hence the test
        // for number > 0.
        junk[0] = uint8_t(ZOLM_HEADER_MAGIC ^ 0xFF);  // never a valid header
        outbox_.send(session, std::move(junk));
        return "ok";
    }
    // Reached by a known command whose arguments are missing or are not the number it needs.
    return "error bad arguments for " + command + " (try help)";
}

}  // namespace devserver
