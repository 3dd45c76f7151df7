/*
 * Turns the JSON text of a world file into a World, checking types and cross references on the
 * way. load_world reads the file and parse_world fills the settings, then the accounts one by one
 * through load_account, then the directory. Small typed readers fetch optional keys with a
 * fallback and report a wrong type through fail, so the first error ends the load with an
 * exception and no half-built World gets out. Within an account the order matters: groups come
 * before the contacts that point at them, and generated entries after the written ones.
 */
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "rich_text.h"
#include "text_codec.h"
#include "wire.h"
#include "world.h"

namespace devserver {

using nlohmann::json;
using namespace wire;

namespace {

// 64 MiB, or 67108864 bytes. Only load_world applies it; text handed straight to parse_world has
// no size limit here.
constexpr size_t kMaxWorldFile = 64 * 1024 * 1024;

// Being noreturn lets callers use it as the last word of a check. The message reads like: world:
// "ping_period" must be above 0.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}

std::string text(const json& j, const char* key, const std::string& where,
                 const std::string& fallback = {}) {
    // The presence check must come first: operator[] on a const json has undefined behaviour for a
    // missing key. A key that is present but null is not missing and fails the type check.
    if (!j.contains(key)) return fallback;
    if (!j[key].is_string()) fail(where, std::string("\"") + key + "\" must be a text");
    return j[key].get<std::string>();
}

uint32_t number(const json& j, const char* key, const std::string& where, uint32_t fallback) {
    if (!j.contains(key)) return fallback;
    // The parser marks a value as unsigned only when it is written as a non-negative integer, so
    // -1, 1.5 and "30" in quotes are all refused.
    if (!j[key].is_number_unsigned()) fail(where, std::string("\"") + key + "\" must be a number");
    return j[key].get<uint32_t>();
}

// Returns a reference, not a copy: either into j, which must outlive the use of the result, or to
// the shared empty list. That list is static so that the reference stays valid after the return.
const json& array(const json& j, const char* key, const std::string& where) {
    static const json empty = json::array();
    if (!j.contains(key)) return empty;
    if (!j[key].is_array()) fail(where, std::string("\"") + key + "\" must be a list");
    return j[key];
}

// An empty mask passes the check and means no extra fields, which differs from leaving the key
// out, where the fallback applies.
std::string mask(const json& j, const char* key, const std::string& fallback) {
    std::string value = text(j, key, "world", fallback);
    if (value.find_first_not_of("us") != std::string::npos)
        fail("world", std::string("\"") + key + "\" may hold only the letters u and s");
    return value;
}

Profile profile(const json& j, const std::string& where) {
    Profile out;
    if (!j.contains("profile")) return out;
    if (!j["profile"].is_object()) fail(where, "\"profile\" must be an object");
    for (const auto& [key, value] : j["profile"].items()) {
        if (!value.is_string()) fail(where, "profile field \"" + key + "\" must be a text");
        out[key] = value.get<std::string>();
    }
    return out;
}

// The position defaults to the index in the list and goes into bits 24-31 of the flags. The
// counter advances even past a group with a position of its own: three groups of which only the
// second says 7 get 0, 7 and 2, so the third has 0x02000000 in its flags.
void load_groups(const json& j, Account& account, const std::string& where) {
    uint32_t position = 0;
    for (const json& g : array(j, "groups", where)) {
        std::string at = where + " group " + std::to_string(account.groups.size());
        Group group;
        group.name = text(g, "name", at);
        // The two parts are joined with OR, so high bits already set in "flags" mix with the
        // position instead of being replaced by it.
        group.flags = number(g, "flags", at, 0) | (number(g, "position", at, position) << 24);
        account.groups.push_back(group);
        ++position;
    }
}

void load_contacts(const json& j, Account& account, const std::string& where) {
    for (const json& c : array(j, "contacts", where)) {
        std::string at = where + " contact " + std::to_string(account.contacts.size());
        Contact contact;
        contact.email = text(c, "email", at);
        // A contact without a nick shows its address; a phone contact with neither ends up with an
        // empty nick.
        contact.nick = text(c, "nick", at, contact.email);
        contact.phone = text(c, "phone", at);
        contact.group = number(c, "group", at, 0);
        contact.flags = number(c, "flags", at, 0);
        contact.server_flags = number(c, "server_flags", at, 0);
        if (contact.email.empty() && !(contact.flags & CONTACT_FLAG_PHONE))
            fail(at, "a contact needs an \"email\" unless it is a phone contact");
        // Runs before load_generated, so only groups written out in the file count. With no such
        // groups even the default group 0 is refused, because 0 >= 0. Phone contacts are exempt
        // and keep whatever number they give.
        if (contact.group >= account.groups.size() && !(contact.flags & CONTACT_FLAG_PHONE))
            fail(at, "\"group\" names no group of the account");
        account.contacts.push_back(contact);
    }
}

// "generate": {"groups": G, "contacts": N} adds G groups ("Group 0"...) and
// N contacts ("contact0@<the account's domain>"...) spread over them in turn,
// for lists far larger than one would write out.
void load_generated(const json& j, Account& account, const std::string& where) {
    if (!j.contains("generate")) return;
    const json& g = j["generate"];
    const std::string at = where + " generate";
    if (!g.is_object()) fail(at, "must be an object");
    const uint32_t groups = number(g, "groups", at, 1);
    const uint32_t contacts = number(g, "contacts", at, 0);
    // The position has only eight bits in the group flags, which is why the number of groups has a
    // bound at all.
    if (groups == 0 || groups > 250) fail(at, "\"groups\" must be 1 to 250");
    if (contacts > 100000) fail(at, "\"contacts\" must be at most 100000");
    // Taken before groups are added, so generated groups follow the written ones. With 2 written
    // and 3 generated groups they get indexes and positions 2, 3 and 4, and contact 4 lands in 2 +
    // 4 % 3 = 3.
    const uint32_t first_group = uint32_t(account.groups.size());
    for (uint32_t i = 0; i < groups; ++i)
        account.groups.push_back({"Group " + std::to_string(i), (first_group + i) << 24});
    // Keeps the '@' with the domain. load_account has already refused a login without one, for
    // which substr would throw here.
    const std::string domain = account.login.substr(account.login.find('@'));
    for (uint32_t i = 0; i < contacts; ++i) {
        Contact contact;
        contact.email = "contact" + std::to_string(i) + domain;
        contact.nick = "Contact " + std::to_string(i);
        contact.group = first_group + i % groups;
        account.contacts.push_back(std::move(contact));
    }
}

// Ids are handed out in file order across all accounts, so adding a message to an early account
// shifts the ids of the later ones. World is passed in only for that counter.
void load_offline(const json& j, Account& account, World& world, const std::string& where) {
    for (const json& m : array(j, "offline", where)) {
        std::string at = where + " offline message";
        StoredOffline stored;
        stored.uidl = world.take_uidl();
        stored.message.from = text(m, "from", at);
        stored.message.date = text(m, "date", at, mail_date_now());
        stored.message.flags = number(m, "flags", at, 0);
        stored.message.text_utf16 = utf8_to_utf16le(text(m, "text", at));
        // The presence of "rtf" alone decides: the flag is set even when "flags" leaves it out,
        // and "background" is read only in this branch. The plain text is kept beside the rich
        // form.
        if (m.contains("rtf")) {
            RichText rich{text(m, "rtf", at), number(m, "background", at, NO_BACKGROUND)};
            stored.message.rtf_item = pack_rich_text(rich);
            stored.message.flags |= ZOLM_MSG_RTF;
        }
        account.offline.push_back(std::move(stored));
    }
}

// Errors name the account by its index until the login is known to be usable, and by the login
// from then on.
Account load_account(const json& j, World& world, size_t index) {
    std::string where = "account " + std::to_string(index);
    // contains() answers false for anything but an object, so without this check a stray number in
    // the list would be reported as a bad login.
    if (!j.is_object()) fail(where, "must be an object");
    Account account;
    account.login = text(j, "login", where);
    if (account.login.find('@') == std::string::npos)
        fail(where, "\"login\" must be an address with a domain");
    where = "account " + account.login;
    account.password = text(j, "password", where);
    account.nickname = text(j, "nickname", where, account.login.substr(0, account.login.find('@')));
    account.unread_mail = number(j, "unread_mail", where, 0);
    account.bot = text(j, "bot", where);
    if (!account.bot.empty() && account.bot != "echo" && account.bot != "rich" &&
        account.bot != "moody")
        fail(where, "\"bot\" must be echo, rich or moody");
    account.profile = profile(j, where);
    std::string status = text(j, "status", where, "online");
    if (!parse_status_name(status, account.presence)) fail(where, "unknown status " + status);
    account.presence.title = text(j, "status_title", where);
    // Must follow parse_status_name, which sets the address belonging to the named status; an
    // explicit "status_uri" then replaces it.
    if (j.contains("status_uri")) account.presence.uri = text(j, "status_uri", where);
    load_groups(j, account, where);
    load_contacts(j, account, where);
    load_generated(j, account, where);
    load_offline(j, account, world, where);
    return account;
}

}  // namespace

// Lowering the login here matches the keys parse_world stores, so any ASCII letter case finds the
// account. The pointer leads into the map and holds until that account is erased or the World goes
// away.
Account* World::find(const std::string& login) {
    auto it = accounts.find(ascii_lower(login));
    return it == accounts.end() ? nullptr : &it->second;
}

const Account* World::find(const std::string& login) const {
    auto it = accounts.find(ascii_lower(login));
    return it == accounts.end() ? nullptr : &it->second;
}

// Writes the counter least significant byte first: 258, or 0x0102, gives the bytes 02, 01 and then
// zeros. The counter starts at 1, so an all-zero id is not handed out by a fresh World.
Uidl World::take_uidl() {
    Uidl uidl{};
    uint64_t value = next_uidl++;
    for (size_t i = 0; i < uidl.size(); ++i) uidl[i] = uint8_t(value >> (8 * i));
    return uidl;
}

// A name sets both status and uri, while a number sets only the status and leaves the uri as it
// was. On false the presence is untouched. Names are matched exactly, in lower case.
bool parse_status_name(const std::string& name, Presence& presence) {
    struct Named {
        const char* name;
        uint32_t status;
        const char* uri;
    };
    static constexpr Named kNames[] = {
        {"offline", ZOLM_STATUS_OFFLINE, ""},
        {"online", ZOLM_STATUS_ONLINE, "STATUS_ONLINE"},
        {"away", ZOLM_STATUS_AWAY, "STATUS_AWAY"},
        {"dnd", ZOLM_STATUS_URI, "status_dnd"},
        {"chat", ZOLM_STATUS_URI, "status_chat"},
        {"invisible", ZOLM_STATUS_FLAG_INVISIBLE | ZOLM_STATUS_ONLINE, "STATUS_INVISIBLE"},
    };
    for (const Named& n : kNames)
        if (name == n.name) {
            presence.status = n.status;
            presence.uri = n.uri;
            return true;
        }
    // Ten digits are enough for 4294967295, the largest 32-bit value. Checking the characters
    // first keeps signs, spaces and "0x" away from stoul, which would accept some of them.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos ||
        name.size() > 10)
        return false;
    unsigned long value = std::stoul(name);
    if (value > 0xFFFFFFFFul) return false;
    presence.status = uint32_t(value);
    return true;
}

World parse_world(const std::string& json_text) {
    json root;
    try {
        // The library's exceptions do not derive from std::runtime_error, so a syntax error is
        // turned into the one type callers are promised.
        root = json::parse(json_text);
    } catch (const json::exception& e) {
        fail("world", std::string("not valid JSON: ") + e.what());
    }
    if (!root.is_object()) fail("world", "the top level must be an object");
    World world;
    WorldSettings& s = world.settings;
    // Each fallback is the value WorldSettings starts with, so the defaults live in that struct
    // alone.
    s.ping_period = number(root, "ping_period", "world", s.ping_period);
    s.ping_margin = number(root, "ping_margin", "world", s.ping_margin);
    s.max_search_rows = number(root, "max_search_rows", "world", s.max_search_rows);
    s.max_groups = number(root, "max_groups", "world", s.max_groups);
    s.reply_delay_ms = number(root, "reply_delay_ms", "world", s.reply_delay_ms);
    s.moody_period_ms = number(root, "moody_period_ms", "world", s.moody_period_ms);
    s.group_extra = mask(root, "extra_group_fields", s.group_extra);
    s.contact_extra = mask(root, "extra_contact_fields", s.contact_extra);
    if (s.ping_period == 0) fail("world", "\"ping_period\" must be above 0");
    if (s.moody_period_ms < 100) fail("world", "\"moody_period_ms\" must be at least 100");
    const json& accounts = array(root, "accounts", "world");
    for (size_t i = 0; i < accounts.size(); ++i) {
        Account account = load_account(accounts[i], world, i);
        std::string key = ascii_lower(account.login);
        if (world.accounts.count(key)) fail("account " + account.login, "appears twice");
        world.accounts.emplace(key, std::move(account));
    }
    for (const json& d : array(root, "directory", "world")) {
        DirectoryEntry entry{text(d, "email", "directory entry"), profile(d, "directory entry")};
        world.directory.push_back(std::move(entry));
    }
    return world;
}

World load_world(const std::string& path) {
    std::error_code ignored;
    // On POSIX systems a directory can be opened for reading and fails only later, which would
    // surface as a confusing JSON error. The error_code form does not throw for a missing path;
    // that case falls through to the open check below.
    if (std::filesystem::is_directory(path, ignored))
        fail(path, "is a directory, not a world file");
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot be opened");
    std::ostringstream content;
    content << in.rdbuf();
    if (content.str().size() > kMaxWorldFile) fail(path, "is too large");
    return parse_world(content.str());
}

}  // namespace devserver
