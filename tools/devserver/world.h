// The world the stand-in serves: accounts with their contact lists, stored
// messages and profiles, the user directory and the service's settings.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "offline_mime.h"
#include "packet_encode.h"

namespace devserver {

struct Group {
    std::string name;
    uint32_t flags = 0;  // position in bits 24-31, removed bit
};

struct Contact {
    uint32_t flags = 0;
    uint32_t group = 0;
    std::string email;
    std::string nick;
    std::string phone;
    uint32_t server_flags = 0;
};

struct Presence {
    uint32_t status = 0;
    std::string uri;
    std::string title;
    std::string desc;
    uint32_t com_support = 0;
    std::string user_agent;
};

struct StoredOffline {
    Uidl uidl{};
    StoredMessage message;
};

using Profile = std::map<std::string, std::string>;

struct Account {
    std::string login;  // as written in the world file
    std::string password;
    std::string nickname;
    Profile profile;
    std::vector<Group> groups;
    std::vector<Contact> contacts;
    std::deque<StoredOffline> offline;
    // Authorization requests (sender, blob) waiting for the next sign-in.
    std::vector<std::pair<std::string, std::string>> pending_auth;
    uint32_t unread_mail = 0;
    std::string bot;    // "echo", "rich", "moody" or empty
    Presence presence;  // what the account shows while signed in (bots: always)
    // Delivery reports still to be held back from this account's messages.
    uint32_t withheld_reports = 0;
};

struct DirectoryEntry {
    std::string email;
    Profile profile;
};

struct WorldSettings {
    uint32_t ping_period = 30;
    uint32_t ping_margin = 10;
    uint32_t max_search_rows = 50;
    uint32_t max_groups = 20;
    uint32_t reply_delay_ms = 600;
    uint32_t moody_period_ms = 20000;
    std::string group_extra = "u";
    std::string contact_extra = "us";
};

struct World {
    WorldSettings settings;
    std::map<std::string, Account> accounts;  // keyed by the lower-case login
    std::vector<DirectoryEntry> directory;
    uint64_t next_uidl = 1;

    Account* find(const std::string& login);
    const Account* find(const std::string& login) const;
    Uidl take_uidl();
};

// Reads a world file; throws std::runtime_error naming what is wrong.
World load_world(const std::string& path);
World parse_world(const std::string& json_text);

// Named statuses of the world file and the control interface ("online",
// "away", "dnd", "chat", "invisible", "offline") or a number.
bool parse_status_name(const std::string& name, Presence& presence);

}  // namespace devserver
