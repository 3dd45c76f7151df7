// The contact list: groups and contacts described by type masks, so that
// records with more fields than the ones read by name can be skipped.
#include <cstdlib>
#include <cstring>

#include "connection_record.h"
#include "decode.h"
#include "diag.h"
#include "functions.h"

namespace {

// Fields read by name at the start of every group and contact record.
constexpr char GROUP_FIELDS[] = "us";
// These 12 letters must match the reads in read_contact one for one, "u" for get_int and "s" for
// get_str or get_utf. A field added to one has to be added to the other.
constexpr char CONTACT_FIELDS[] = "uussuussssus";
// sizeof counts the terminator as well, hence the minus one: 2 group fields and 12 contact fields.
constexpr size_t GROUP_FIELD_COUNT = sizeof GROUP_FIELDS - 1;
constexpr size_t CONTACT_FIELD_COUNT = sizeof CONTACT_FIELDS - 1;

// A mask is supported when it holds only "u" and "s" and begins with the
// fields that are read by name.
bool supported_mask(const char* mask, const char* named) {
    // For groups "us" and "usuu" pass, while "u" and "usx" fail. A mask that passes is at least as
    // long as the named fields, so read_group and read_contact can step past those letters without
    // leaving the string.
    return strncmp(mask, named, strlen(named)) == 0 && strspn(mask, "us") == strlen(mask);
}

void read_group(TDovConnection* pcon, TDovGroup* group, const char* g_mask, int* pos, int end,
                int* err) {
    group->flags = get_int(pcon, pos, end, err);
    group->name = get_utf(pcon, pos, end, err);
    // Steps over the fields this code has no name for: a mask of "usuu" leaves "uu", two more
    // integers. Without it the next record would start at the wrong byte.
    skip_mask(g_mask + GROUP_FIELD_COUNT, pcon, pos, end, err);
}

void read_contact(TDovConnection* pcon, TDovContact* contact, const char* c_mask, int* pos, int end,
                  int* err) {
    contact->flags = get_int(pcon, pos, end, err);
    contact->group = get_int(pcon, pos, end, err);
    contact->email = get_str(pcon, pos, end, err);
    contact->nick = get_utf(pcon, pos, end, err);
    contact->server_flags = get_int(pcon, pos, end, err);
    contact->status = get_int(pcon, pos, end, err);
    contact->phone = get_str(pcon, pos, end, err);
    contact->spec_status_uri = get_str(pcon, pos, end, err);
    contact->status_title = get_utf(pcon, pos, end, err);
    contact->status_desc = get_utf(pcon, pos, end, err);
    contact->com_support = get_int(pcon, pos, end, err);
    contact->user_agent = get_str(pcon, pos, end, err);
    skip_mask(c_mask + CONTACT_FIELD_COUNT, pcon, pos, end, err);
}

void read_groups(TDovConnection* pcon, TDovContactList* list, uint32_t count, int* pos, int end,
                 int* err) {
    // Every field of a record takes at least 4 bytes.
    const size_t minRecord = 4 * strlen(list->g_mask);
    // With the mask "us" a group takes at least 8 bytes, so 40 bytes left allow at most 5 groups.
    // The divisor cannot be 0, because supported_mask has already required both named letters.
    if (count > static_cast<size_t>(end - *pos) / minRecord) {
        debug("too many groups: %u\n", count);
        *err = 1;
        return;
    }
    uint32_t capacity = 0;
    while (*err == 0 && list->group_num < count) {
        if (!grow_array(reinterpret_cast<void**>(&list->groups), sizeof(TDovGroup), list->group_num,
                        &capacity)) {
            *err = 1;
            return;
        }
        // The group is counted before it is read, so free_contact_list also reaches one whose name
        // was allocated before a later field failed. grow_array hands it over zero-filled.
        read_group(pcon, &list->groups[list->group_num++], list->g_mask, pos, end, err);
    }
}

void read_contacts(TDovConnection* pcon, TDovContactList* list, int* pos, int end, int* err) {
    // The packet gives no number of contacts. This first pass walks the records to the end on a
    // copy of the position, and the second pass below reads them into an array of exactly that
    // size.
    const int count = count_mask(list->c_mask, pcon, *pos, end, err);
    if (*err || count == 0) return;
    list->contacts =
        static_cast<TDovContact*>(calloc(static_cast<size_t>(count), sizeof(TDovContact)));
    if (list->contacts == nullptr) {
        *err = 1;
        return;
    }
    // Counted before reading: if a record fails, the ones after it are still zero, and free
    // accepts their null pointers.
    list->contact_num = static_cast<uint32_t>(count);
    for (int i = 0; i < count && *err == 0; ++i)
        read_contact(pcon, &list->contacts[i], list->c_mask, pos, end, err);
}

}  // namespace

void skip_mask(const char* mask, TDovConnection* pcon, int* pos, int end, int* err) {
    for (const char* letter = mask; *letter != '\0' && *err == 0; ++letter) {
        if (*letter == 'u') {
            get_int(pcon, pos, end, err);
        } else if (*letter == 's') {
            const unsigned int len = get_int(pcon, pos, end, err);
            if (*err) return;
            // The length is compared as unsigned, before the cast to int below, so a huge value is
            // refused and cannot turn negative and move the position backwards.
            if (len > static_cast<unsigned int>(end - *pos)) {
                debug("cant skip too long str\n");
                *err = 1;
                return;
            }
            *pos += static_cast<int>(len);
        } else {
            *err = 1;
        }
    }
}

// pos is passed by value, so the caller's position stays put. With the mask "us" and 3-byte
// strings a record takes 4 + 4 + 3 = 11 bytes, and 22 bytes give a count of 2.
int count_mask(const char* mask, TDovConnection* pcon, int pos, int end, int* err) {
    // An empty mask would never consume a byte.
    if (*mask == '\0') {
        *err = 1;
        return 0;
    }
    int count = 0;
    while (*err == 0 && pos < end) {
        debug("count mask: mask=%s pos=%d end=%d\n", mask, pos, end);
        skip_mask(mask, pcon, &pos, end, err);
        if (*err == 0) ++count;
    }
    debug("count=%d pos=%d end=%d\n", count, pos, end);
    return count;
}

void decode_contact_list(TDovConnection* pcon, TDovPacket* pkt, int* pos, int end, int* err) {
    TDovContactList* list = &pkt->u.contact_list;
    list->status = get_int(pcon, pos, end, err);
    // A status other than 0 ends the answer without an error and without a list.
    if (*err || list->status != 0) return;
    const uint32_t groupCount = get_int(pcon, pos, end, err);
    list->g_mask = get_str(pcon, pos, end, err);
    list->c_mask = get_str(pcon, pos, end, err);
    if (*err) return;
    // Must come before any record is read: the size check in read_groups and the skipping of extra
    // fields both rely on masks of this form.
    if (!supported_mask(list->g_mask, GROUP_FIELDS) ||
        !supported_mask(list->c_mask, CONTACT_FIELDS)) {
        debug("unsupported mask: g_mask=%s c_mask=%s\n", list->g_mask, list->c_mask);
        *err = 1;
        return;
    }
    // Groups have to be read to their end first, since the contacts begin right after them and
    // fill the rest of the packet.
    read_groups(pcon, list, groupCount, pos, end, err);
    if (*err == 0) read_contacts(pcon, list, pos, end, err);
}

// Works on a partly decoded list too, as the counts cover every record that may own strings. The
// masks came from get_str and are released here as well.
void free_contact_list(TDovContactList* list) {
    for (uint32_t i = 0; i < list->group_num; ++i) free(list->groups[i].name);
    for (uint32_t i = 0; i < list->contact_num; ++i) {
        TDovContact& contact = list->contacts[i];
        free(contact.email);
        free(contact.nick);
        free(contact.status_title);
        free(contact.status_desc);
        free(contact.phone);
        free(contact.spec_status_uri);
        free(contact.user_agent);
    }
    free(list->groups);
    free(list->contacts);
    free(list->g_mask);
    free(list->c_mask);
}
