// Contact and group edits through the protocol core, answered by the stand-in
// and visible in the contact list of the next session.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

using e2e::Client;
using e2e::DevServer;
using e2e::Event;

// GoogleTest builds a new fixture object for each test, so server_ starts from the initial world
// again and edits made by one test are not seen by another. Clients live in the test body and are
// freed before TearDown calls dovShutdown; server_ is destroyed after that.
class E2eContacts : public ::testing::Test {
  protected:
    void TearDown() override { dovShutdown(); }

    // Signs ann in and returns her client and the contact list it received.
    std::pair<std::unique_ptr<Client>, Event> signInAnn() {
        // The client is held by pointer because its constructor registers its own address with the
        // core as callback data; moving the pair moves the pointer and leaves the object where it
        // is.
        auto ann = std::make_unique<Client>("127.0.0.1", server_.port());
        EXPECT_EQ(ann->login("ann@kiv.test", "ann-secret"), DOV_OK);
        auto list = ann->waitForMsg(ZOLM_CS_CONTACT_LIST);
        EXPECT_TRUE(list);
        // ASSERT macros cannot be used in a function that returns a value, so a missing list is
        // recorded as a failure and an empty Event is returned, which the callers' own checks have
        // to cope with.
        return {std::move(ann), list ? *list : Event{}};
    }

    // Matches on the number returned by the dov call as well as on the message type, because
    // several requests of a test are acknowledged with the same type. The matched event is taken
    // off the client's queue.
    Event answer(Client& client, uint32_t msg, int seq) {
        auto e = client.waitFor(
            [&](const Event& ev) { return ev.msg == msg && ev.seq == uint32_t(seq); });
        EXPECT_TRUE(e) << "no answer to request " << seq;
        return e ? *e : Event{};
    }

    DevServer server_;
};

TEST_F(E2eContacts, AddRenameMoveAndRemoveRoundTrip) {
    auto [ann, first] = signInAnn();
    ASSERT_EQ(first.groups, std::vector<std::string>{"Friends"});
    ASSERT_EQ(first.contacts.size(), 2u);

    int seq = dovAddContact(ann->pcon(), CONTACT_FLAG_GROUP | (1u << 24), nullptr, 0, "", "Work",
                            nullptr, nullptr, 0);
    Event group = answer(*ann, ZOLM_CS_ADD_CONTACT_ACK, seq);
    EXPECT_EQ(group.status, 0u);
    // Group ids count from 0 and "Friends" holds 0, so the first new group gets 1.
    EXPECT_EQ(group.id, 1u);

    seq = dovAddContact(ann->pcon(), 0, "Ann", 0, "cid@kiv.test", "Cid", nullptr, "let me add you",
                        0);
    Event added = answer(*ann, ZOLM_CS_ADD_CONTACT_ACK, seq);
    EXPECT_EQ(added.status, 0u);
    EXPECT_EQ(added.id, 22u);  // third contact: index 2 plus 20

    // The address is already in the list, so the request is refused even though the nickname
    // differs.
    seq = dovAddContact(ann->pcon(), 0, "Ann", 0, "cid@kiv.test", "Cid again", nullptr, nullptr, 0);
    EXPECT_NE(answer(*ann, ZOLM_CS_ADD_CONTACT_ACK, seq).status, 0u);

    // One call both renames contact 22 and moves it from group 0 to group 1; the next session
    // checks both.
    seq = dovModifyContact(ann->pcon(), 22, 0, 1, "cid@kiv.test", "Cid the colleague", nullptr);
    EXPECT_EQ(answer(*ann, ZOLM_CS_MODIFY_CONTACT_ACK, seq).status, 0u);
    seq =
        dovModifyContact(ann->pcon(), 1, CONTACT_FLAG_GROUP | (1u << 24), 0, "", "Office", nullptr);
    EXPECT_EQ(answer(*ann, ZOLM_CS_MODIFY_CONTACT_ACK, seq).status, 0u);
    // Removal is a modification that carries the removed flag. The entry keeps its place in the
    // list, so Bob stays at index 0 and Cid at index 2.
    seq =
        dovModifyContact(ann->pcon(), 20, CONTACT_FLAG_REMOVED, 0, "bob@kiv.test", "Bob", nullptr);
    EXPECT_EQ(answer(*ann, ZOLM_CS_MODIFY_CONTACT_ACK, seq).status, 0u);
    // Ids in use at this point are 20 to 22, so 77 names no contact and must be refused.
    seq = dovModifyContact(ann->pcon(), 77, 0, 0, "x@kiv.test", "nobody", nullptr);
    EXPECT_NE(answer(*ann, ZOLM_CS_MODIFY_CONTACT_ACK, seq).status, 0u);
    // Ends the first session before the next sign-in, since a second sign-in of the same account
    // would log the first one out.
    ann.reset();

    auto [again, list] = signInAnn();
    EXPECT_EQ(list.groups, (std::vector<std::string>{"Friends", "Office"}));
    // Bob still counts although he is removed: Bob, Echo and Cid make three.
    ASSERT_EQ(list.contacts.size(), 3u);
    EXPECT_NE(list.contacts[0].flags & CONTACT_FLAG_REMOVED, 0u);  // bob, removed
    EXPECT_EQ(list.contacts[2].email, "cid@kiv.test");
    EXPECT_EQ(list.contacts[2].nick, "Cid the colleague");
    EXPECT_EQ(list.contacts[2].group, 1u);
    EXPECT_NE(list.contacts[2].server_flags & CONTACT_SERVER_FLAG_NOT_AUTHORIZED, 0u);

    // Removing a group that still holds a contact is refused; an empty one goes.
    seq = dovModifyContact(again->pcon(), 1, CONTACT_FLAG_GROUP | CONTACT_FLAG_REMOVED, 0, "",
                           "Office", nullptr);
    EXPECT_NE(answer(*again, ZOLM_CS_MODIFY_CONTACT_ACK, seq).status, 0u);
    // The answer is not awaited here. The group removal that follows succeeds only if this one has
    // been handled first, so its status covers both.
    dovModifyContact(again->pcon(), 22, CONTACT_FLAG_REMOVED, 1, "cid@kiv.test", "Cid", nullptr);
    seq = dovModifyContact(again->pcon(), 1, CONTACT_FLAG_GROUP | CONTACT_FLAG_REMOVED, 0, "",
                           "Office", nullptr);
    EXPECT_EQ(answer(*again, ZOLM_CS_MODIFY_CONTACT_ACK, seq).status, 0u);
}

TEST_F(E2eContacts, AuthorizationIsRequestedAndGranted) {
    auto [ann, list] = signInAnn();
    auto cid = std::make_unique<Client>("127.0.0.1", server_.port());
    ASSERT_EQ(cid->login("cid@kiv.test", "cid-secret"), DOV_OK);
    dovAddContact(ann->pcon(), 0, "Ann", 0, "cid@kiv.test", "Cid", nullptr, "may I?", 0);
    // Authorization requests arrive with the same message type as ordinary messages, so the flag
    // has to be part of the match.
    auto request = cid->waitFor([](const Event& e) {
        return e.msg == ZOLM_CS_MESSAGE_ACK && (e.flags & ZOLM_MSG_AUTHORIZE);
    });
    ASSERT_TRUE(request);
    EXPECT_EQ(request->from, "ann@kiv.test");
    EXPECT_EQ(request->text, "may I?");

    EXPECT_EQ(dovAuthorize(cid->pcon(), "ann@kiv.test"), DOV_OK);
    auto granted = ann->waitForMsg(ZOLM_CS_AUTHORIZE_ACK);
    ASSERT_TRUE(granted);
    EXPECT_EQ(granted->from, "cid@kiv.test");
    EXPECT_NE(
        server_.control("contacts ann@kiv.test")
            .find(
                R"("email":"cid@kiv.test","flags":0,"group":0,"nick":"Cid","phone":"","server_flags":0)"),
        std::string::npos);
}

}  // namespace
