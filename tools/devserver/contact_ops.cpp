// Contact lists: the table sent at sign-in, adding and changing contacts and
// groups, and authorization between accounts.
#include "service.h"
#include "text_codec.h"
#include "wire.h"

namespace devserver {

using namespace wire;

namespace {

// Compares addresses without regard to ASCII case and skips removed entries, so an address can be
// added again after its removal. The pointer leads into owner.contacts and is invalid once that
// vector grows.
Contact* find_contact(Account& owner, const std::string& email) {
    std::string key = ascii_lower(email);
    for (Contact& c : owner.contacts)
        if (!(c.flags & CONTACT_FLAG_REMOVED) && ascii_lower(c.email) == key) return &c;
    return nullptr;
}

// A group id is its index in owner.groups. Removed groups keep their place, so an id within range
// may still be dead.
bool live_group(const Account& owner, uint32_t id) {
    return id < owner.groups.size() && !(owner.groups[id].flags & CONTACT_FLAG_REMOVED);
}

size_t live_groups(const Account& owner) {
    size_t count = 0;
    for (const Group& g : owner.groups) count += !(g.flags & CONTACT_FLAG_REMOVED);
    return count;
}

// Phone contacts are left out because their group number is not checked when they are added.
bool group_in_use(const Account& owner, uint32_t id) {
    for (const Contact& c : owner.contacts)
        if (!(c.flags & CONTACT_FLAG_REMOVED) && !(c.flags & CONTACT_FLAG_PHONE) && c.group == id)
            return true;
    return false;
}

// A single space counts as "no phone"; other text is kept unchanged.
std::string given_phone(const std::string& phone) {
    return phone == " " ? std::string() : phone;
}

}  // namespace

// Removed groups and contacts go into the list too, with their flags. Ids are derived from
// positions, so leaving entries out would shift the ids of those after them.
ContactListBody Service::contact_list_of(const Account& account) const {
    ContactListBody list;
    list.group_extra = world_.settings.group_extra;
    list.contact_extra = world_.settings.contact_extra;
    std::string key = ascii_lower(account.login);
    for (const Group& g : account.groups) list.groups.push_back({g.flags, g.name});
    for (const Contact& c : account.contacts) {
        ListContact out;
        out.flags = c.flags;
        out.group = c.group;
        out.email = c.email;
        out.nick = c.nick;
        out.server_flags = c.server_flags;
        out.phone = c.phone;
        // Contacts without an address, with an address unknown to this world, or marked as phone
        // contacts keep the default status fields of ListContact.
        const Account* target = c.email.empty() ? nullptr : world_.find(c.email);
        if (target && !(c.flags & CONTACT_FLAG_PHONE)) {
            Presence p = visible_presence(*target, key);
            out.status = p.status;
            out.uri = p.uri;
            out.title = p.title;
            out.desc = p.desc;
            out.com_support = p.com_support;
            out.user_agent = p.user_agent;
        }
        list.contacts.push_back(std::move(out));
    }
    return list;
}

// Handles both new groups and new contacts, told apart by CONTACT_FLAG_GROUP. Each refusal returns
// before the account is changed, and the answer carries the request's seq.
void Service::on_add_contact(int session, const Frame& frame) {
    auto request = parse_add_contact(frame.body);
    Account& owner = *account_of(session);
    auto answer = [&](uint32_t status, uint32_t id) {
        send(session, add_contact_ack(frame.seq, status, id));
    };
    if (!request) return answer(CONTACT_OPER_ERROR, 0);
    if (request->flags & CONTACT_FLAG_GROUP) {
        if (request->name.empty()) return answer(CONTACT_OPER_ERROR, 0);
        // Only live groups count towards the limit, while the new id is the index after all stored
        // ones. With three groups stored, one of them removed, and a limit of 3, the count is 2
        // and the new group gets id 3.
        if (live_groups(owner) >= world_.settings.max_groups)
            return answer(CONTACT_OPER_GROUP_LIMIT, 0);
        owner.groups.push_back({request->name, request->flags & ~CONTACT_FLAG_GROUP});
        return answer(CONTACT_OPER_SUCCESS, uint32_t(owner.groups.size() - 1));
    }
    Contact contact;
    contact.flags = request->flags;
    contact.group = request->group_id;
    contact.email = request->contact;
    contact.nick = request->name;
    contact.phone = given_phone(request->phone);
    bool phone_only = request->flags & CONTACT_FLAG_PHONE;
    // A phone contact needs a number; an ordinary one needs an address with an '@'.
    if (phone_only ? contact.phone.empty() : contact.email.find('@') == std::string::npos)
        return answer(CONTACT_OPER_ERROR, 0);
    if (!phone_only && !live_group(owner, contact.group)) return answer(CONTACT_OPER_ERROR, 0);
    if (!phone_only && find_contact(owner, contact.email))
        return answer(CONTACT_OPER_USER_EXISTS, 0);
    // Bots grant authorization at once. An address that is not in the world is still accepted, but
    // stays marked as not authorized.
    Account* target = phone_only ? nullptr : world_.find(contact.email);
    bool auto_authorized = target && !target->bot.empty();
    if (!phone_only && !auto_authorized) contact.server_flags = CONTACT_SERVER_FLAG_NOT_AUTHORIZED;
    owner.contacts.push_back(contact);
    // Contact ids start at CONTACT_ID_BASE, so the first contact gets exactly that value. The
    // acknowledgement goes out before the authorization and status packets, so the client learns
    // the id first.
    answer(CONTACT_OPER_SUCCESS, uint32_t(owner.contacts.size() - 1 + CONTACT_ID_BASE));
    if (auto_authorized) send(session, authorize_ack(next_seq(session), target->login));
    if (target) {
        OutStatus out = out_status(visible_presence(*target, who(session)), target->login);
        send(session, user_status(next_seq(session), out));
    }
    // An empty or single-space text means that no request is passed on to the other account.
    if (target && !auto_authorized && !request->auth_blob.empty() && request->auth_blob != " ")
        request_authorization(owner, target->login, request->auth_blob);
}

// The blob travels unchanged as the text of a message flagged ZOLM_MSG_AUTHORIZE, by the same
// route as ordinary messages.
void Service::request_authorization(const Account& from, const std::string& to,
                                    const std::string& blob) {
    Account* target = world_.find(to);
    if (!target) return;
    OutMessage request;
    request.flags = ZOLM_MSG_AUTHORIZE;
    request.text_item = blob;
    deliver(from.login, to, request, nullptr);
}

// Renames, moves or removes an existing group or contact. Removal only sets a flag, since erasing
// an element would change the ids of all later ones.
void Service::on_modify_contact(int session, const Frame& frame) {
    auto request = parse_modify_contact(frame.body);
    Account& owner = *account_of(session);
    auto answer = [&](uint32_t status) { send(session, modify_contact_ack(frame.seq, status)); };
    if (!request) return answer(CONTACT_OPER_ERROR);
    bool remove = request->flags & CONTACT_FLAG_REMOVED;
    if (request->flags & CONTACT_FLAG_GROUP) {
        if (!live_group(owner, request->id)) return answer(CONTACT_OPER_ERROR);
        Group& group = owner.groups[request->id];
        // A group that still holds live contacts cannot be removed; otherwise they would point at
        // a dead group.
        if (remove && group_in_use(owner, request->id)) return answer(CONTACT_OPER_ERROR);
        if (!remove && request->name.empty()) return answer(CONTACT_OPER_ERROR);
        if (remove)
            group.flags |= CONTACT_FLAG_REMOVED;
        else
            group = {request->name, request->flags & ~CONTACT_FLAG_GROUP};
        return answer(CONTACT_OPER_SUCCESS);
    }
    // For an id below CONTACT_ID_BASE this unsigned subtraction wraps to a large value. The check
    // below rejects such ids before index is used.
    uint32_t index = request->id - CONTACT_ID_BASE;
    if (request->id < CONTACT_ID_BASE || index >= owner.contacts.size() ||
        (owner.contacts[index].flags & CONTACT_FLAG_REMOVED))
        return answer(CONTACT_OPER_ERROR);
    Contact& contact = owner.contacts[index];
    bool phone_only = request->flags & CONTACT_FLAG_PHONE;
    // The target group matters only when the entry is kept, so a removal is accepted whatever
    // group the request names.
    if (!remove && !phone_only && !live_group(owner, request->group_id))
        return answer(CONTACT_OPER_ERROR);
    if (remove) {
        contact.flags |= CONTACT_FLAG_REMOVED;
    } else {
        // The address and server_flags are not touched, so an edit neither changes whom the entry
        // refers to nor resets its authorization.
        contact.flags = request->flags;
        contact.group = request->group_id;
        contact.nick = request->name;
        contact.phone = given_phone(request->phone);
    }
    answer(CONTACT_OPER_SUCCESS);
    broadcast_presence(owner);  // visibility lists may have changed
}

// The signed-in account is the one that grants; the body names the account that asked. The flag is
// cleared in the asker's list, not in the granter's.
void Service::on_authorize(int session, const Frame& frame) {
    auto user = parse_authorize(frame.body);
    Account& granter = *account_of(session);
    Account* asker = user ? world_.find(*user) : nullptr;
    if (!asker) return;
    if (Contact* entry = find_contact(*asker, granter.login))
        entry->server_flags &= ~CONTACT_SERVER_FLAG_NOT_AUTHORIZED;
    // A negative session means the asker is signed out. The cleared flag stays in the account and
    // shows in the next contact list built for it.
    int asker_session = session_of(ascii_lower(asker->login));
    if (asker_session >= 0)
        send(asker_session, authorize_ack(next_seq(asker_session), granter.login));
}

}  // namespace devserver
