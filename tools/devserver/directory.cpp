// Directory search and profile answers.
#include <charconv>
#include <ctime>
#include <string_view>

#include "service.h"
#include "text_codec.h"

namespace devserver {

namespace {

// These are the parameter numbers used in search requests, counted up from 0 to 15 for kCountry.
// Inserting or reordering a name would change the meaning of those after it.
enum SearchParam : uint32_t {
    kUser = 0,
    kDomain,
    kNickname,
    kFirstName,
    kLastName,
    kSex,
    kBirthday,
    kAgeFrom,
    kAgeTo,
    kOnline,
    kStatus,
    kCity,
    kZodiac,
    kBirthMonth,
    kBirthDay,
    kCountry,
};

// One shape for both accounts and plain directory entries, so that matching and row building need
// not tell them apart.
struct Person {
    std::string email;
    Profile profile;
    Presence presence;
};

// The column order of the answer. row_of walks this same array, so names and values stay aligned;
// a name it does not treat specially is looked up in the profile.
const char* const kColumns[] = {
    "Username", "Domain",   "Nickname", "FirstName",   "LastName",   "Sex",          "Birthday",
    "Zodiac",   "Location", "Phone",    "zolm_status", "status_uri", "status_title", "status_desc"};

// Splits at the first '@'. Without one, the whole text is the mailbox and the domain is empty.
std::pair<std::string, std::string> split_address(const std::string& email) {
    size_t at = email.find('@');
    if (at == std::string::npos) return {email, std::string()};
    return {email.substr(0, at), email.substr(at + 1)};
}

std::string field(const Person& p, const std::string& name) {
    auto it = p.profile.find(name);
    return it == p.profile.end() ? std::string() : it->second;
}

// The decimal number at the start of text, or 0.
int leading_number(std::string_view text) {
    // from_chars leaves value alone when it finds no number or one too large for int, so those
    // cases give 0. "25 years" gives 25, but a leading space gives 0.
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Birthday as "YYYY-MM-DD": year, month and day, or zeros.
void birth_date(const Person& p, int& year, int& month, int& day) {
    std::string b = field(p, "Birthday");
    year = month = day = 0;
    // Only the length and the two dashes are checked; a part that does not start with digits
    // becomes 0.
    if (b.size() != 10 || b[4] != '-' || b[7] != '-') return;
    const std::string_view date(b);
    year = leading_number(date.substr(0, 4));
    month = leading_number(date.substr(5, 2));
    day = leading_number(date.substr(8, 2));
}

// Full years by the local date, or -1 when the birth year is unknown.
int age_of(const Person& p) {
    int year, month, day;
    birth_date(p, year, month, day);
    if (year == 0) return -1;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    int age = tm.tm_year + 1900 - year;
    // The year difference is one too high until the birthday has come: for 1990-06-15, on
    // 2024-06-14 it is 34 and the age is 33.
    if (tm.tm_mon + 1 < month || (tm.tm_mon + 1 == month && tm.tm_mday < day)) --age;
    return age;
}

// Compares as text, so month 6 matches "6" but not "06".
bool number_equals(int value, const std::string& wanted) {
    return !wanted.empty() && std::to_string(value) == wanted;
}

// Tests one search condition against one person. on_search calls it for each condition and keeps a
// person only if all of them hold.
bool matches(const Person& p, uint32_t param, const std::string& value) {
    auto [mailbox, domain] = split_address(p.email);
    // A substring search that ignores ASCII case. An empty value is found in every string, so it
    // does not narrow the result.
    auto contains = [&](const char* name) {
        return ascii_lower(field(p, name)).find(ascii_lower(value)) != std::string::npos;
    };
    int year, month, day;
    birth_date(p, year, month, day);
    switch (param) {
        case kUser:
            return ascii_lower(mailbox) == ascii_lower(value);
        case kDomain:
            return ascii_lower(domain) == ascii_lower(value);
        case kNickname:
            return contains("Nickname");
        case kFirstName:
            return contains("FirstName");
        case kLastName:
            return contains("LastName");
        case kSex:
            return field(p, "Sex") == value;
        case kBirthday:
            return field(p, "Birthday") == value;
        case kAgeFrom:
            // An unknown age is -1 and so fails any lower bound of 0 or more.
            return age_of(p) >= leading_number(value);
        case kAgeTo:
            // Without the first test, people of unknown age would pass, since -1 lies below every
            // ordinary upper bound.
            return age_of(p) >= 0 && age_of(p) <= leading_number(value);
        case kOnline:
            // Only the value "1" asks for people who are online; other values let everyone
            // through.
            return value != "1" || p.presence.status != 0;
        case kCity:
            return field(p, "city_id") == value;
        case kZodiac:
            return field(p, "Zodiac") == value;
        case kBirthMonth:
            return number_equals(month, value);
        case kBirthDay:
            return number_equals(day, value);
        case kCountry:
            return field(p, "country_id") == value;
        default:
            return true;  // status and unknown parameters do not narrow the search
    }
}

std::vector<std::string> row_of(const Person& p) {
    std::vector<std::string> row;
    auto [mailbox, domain] = split_address(p.email);
    for (const char* column : kColumns) {
        std::string name = column;
        if (name == "Username")
            row.push_back(mailbox);
        else if (name == "Domain")
            row.push_back(domain);
        else if (name == "zolm_status")
            row.push_back(std::to_string(p.presence.status));
        else if (name == "status_uri")
            row.push_back(p.presence.uri);
        else if (name == "status_title")
            row.push_back(p.presence.title);
        else if (name == "status_desc")
            row.push_back(p.presence.desc);
        else
            row.push_back(field(p, name));
    }
    return row;
}

}  // namespace

// Gathers all accounts and directory entries, filters them, and sends one page of rows. Repeating
// the same request fetches the next page.
void Service::on_search(int session, const Frame& frame) {
    auto request = parse_search(frame.body);
    if (!request) {
        log_.event(session, who(session), "malformed search ignored");
        return;
    }
    std::vector<Person> people;
    for (const auto& [key, account] : world_.accounts) {
        // The presence is the one visible to the searching account, so both the online condition
        // and the status columns follow what that account may see.
        Person p{account.login, account.profile, visible_presence(account, who(session))};
        if (!p.profile.count("Nickname")) p.profile["Nickname"] = account.nickname;
        people.push_back(std::move(p));
    }
    for (const DirectoryEntry& entry : world_.directory)
        people.push_back({entry.email, entry.profile, Presence{}});

    ProfileTable table;
    table.fields.assign(std::begin(kColumns), std::end(kColumns));
    table.max_rows = world_.settings.max_search_rows;
    table.server_time = uint32_t(std::time(nullptr));
    SessionState& state = sessions_[session];
    // An identical body continues at the saved offset; a different one starts again at 0. With 120
    // matches and a page of 50, repeated requests return 50, 50, 20 and then no rows.
    if (state.last_search != frame.body) {
        state.last_search = frame.body;
        state.search_offset = 0;
    }
    size_t skip = state.search_offset;
    for (const Person& p : people) {
        if (table.rows.size() >= table.max_rows) break;
        bool all = true;
        // A request without conditions leaves all true and so matches everybody.
        for (const auto& [param, value] : *request) all = all && matches(p, param, value);
        if (!all) continue;
        if (skip > 0)
            --skip;
        else
            table.rows.push_back(row_of(p));
    }
    // The offset counts matching rows already sent, not people examined, which is why skip is
    // lowered only for matches.
    state.search_offset += table.rows.size();
    send(session, anketa_info(frame.seq, table.rows.empty() ? 0 : 1, table));
}

}  // namespace devserver
