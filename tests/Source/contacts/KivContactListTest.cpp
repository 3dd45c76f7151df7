/*
 * Checks the contact list from loaded snapshot to visible rows. A test loads a snapshot into the
 * container, acts on it through the container or a contact, and reads the outcome from the model's
 * rows and from signal spies. Presence changes take two steps: setContactStatus queues them and
 * applyContactStatuses, or the container's timer, applies them in slices. A list must therefore be
 * loaded before changes are queued, and a result read before the batch has run is still the old
 * one. The fixture supplies the container, its model, the sessionUp switch and list builders that
 * number contacts by position, with ids starting at 20.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMimeData>
#include <QSignalSpy>

#include "ContactListFixture.h"
#include "KivContactListTableRowController.h"
#include "KivContactViewController.h"
#include "KivGroupViewController.h"
#include "KivPacedQueue.h"
#include "KivTestWait.h"

namespace {

using namespace std::chrono_literals;
using Row = KivContactListTableRowController;

// The uri stays empty, which is enough for wire numbers 0 to 3; a test that needs one sets it on
// the result.
KivContactStatusChange change(const QString& email, uint32_t wire, const QString& title = {}) {
    KivContactStatusChange c;
    c.email = email;
    c.wireStatus = wire;
    c.title = title;
    return c;
}

// ---- A large list ----

TEST_F(LargeContactListTest, ListOfTenThousandInFiftyGroupsIsShownAndFound) {
    container.loadContactList(generatedList(10000, 50));
    ASSERT_EQ(container.registeredView(), KivContactListController::kSignedIn);
    ASSERT_EQ(model().rowCount(), 50);
    // 10,000 contacts over 50 groups make 200 rows each. Of the multiples of 50 in group 0, those
    // that are also multiples of 3 are offline: 0, 150 and so on up to 9900, which is 67 contacts
    // and leaves 133 online.
    for (int g = 0; g < 50; ++g) EXPECT_EQ(model().rowCount(model().index(g, 0)), 200) << g;
    // Contact 0 is offline (every third); group 0 holds 0, 50, 100, ...
    EXPECT_EQ(model().index(0, 0).data().toString(), QStringLiteral("Group 0 (133/200)"));

    KivContactViewController* byEmail = container.contactWithEmail("c4321@example.org");
    ASSERT_NE(byEmail, nullptr);
    EXPECT_EQ(byEmail->contactId(), 4321u + 20);
    // The id is the position plus 20, so contact 4321 has id 4341, and all the lookups must lead
    // to the same controller object.
    EXPECT_EQ(container.contactWithId(4341), byEmail);
    EXPECT_EQ(container.contactWithNickname("Contact 4321"), byEmail);
    // A plus sign on either end of the number is ignored by the phone lookup.
    EXPECT_EQ(container.contactWithPhone("+79990004321"), byEmail);
    EXPECT_EQ(container.contactWithPhone("79990004321+"), byEmail);
    // Address and nickname must match completely and in the same letter case. Id 10020 is the
    // first one past the end, since the last contact has 9999 + 20 = 10019.
    EXPECT_EQ(container.contactWithEmail("c4321@example"), nullptr);
    EXPECT_EQ(container.contactWithNickname("contact 4321"), nullptr);
    EXPECT_EQ(container.contactWithId(10020), nullptr);
    const QModelIndex at = model().indexOfContact(byEmail);
    ASSERT_TRUE(at.isValid());
    EXPECT_EQ(model().rowController(at)->contact(), byEmail);
    // Contacts are dealt out in turn, so 4321 lands in group 4321 % 50 = 21.
    EXPECT_EQ(at.parent().row(), 4321 % 50);
}

// Every contact changes status in one batch: offline ones come online and
// move up, the others go away and stay; rows change, the model never resets.
void checkStorm(ContactListTest& test, KivContactListController& container,
                KivContactListModel& model, int contacts, int groups) {
    container.loadContactList(generatedList(contacts, groups));
    // The spies are made after loading, so whatever they count comes from the status changes
    // alone.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy applied(&container, &KivContactListController::statusBatchApplied);
    for (int i = 0; i < contacts; ++i)
        container.setContactStatus(
            change(QStringLiteral("c%1@example.org").arg(i), i % 3 == 0 ? 1 : 2));
    // A small budget makes a large batch give control back to the event loop many times, so the
    // rows are also changed between other events.
    container.setSliceBudget(2ms);
    container.applyContactStatuses();
    // The signal marks the end of the whole batch, not of a slice, so the checks below see the
    // final state.
    ASSERT_TRUE(kivtest::waitUntil([&] { return applied.count() == 1; }, 60s));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
    // At least one row change per contact. Group rows change too, so the number may be higher but
    // not lower.
    EXPECT_GE(changed.count(), contacts);
    EXPECT_GT(moved.count(), 0);
    const int perGroup = contacts / groups;
    // Both numbers are equal because away contacts count as online, just like those with status 1.
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Group 0 (%1/%1)").arg(perGroup));
    EXPECT_EQ(container.contactWithEmail("c3@example.org")->displayStatus(), 1);
    EXPECT_EQ(container.contactWithEmail("c4@example.org")->displayStatus(), 2);
    // Takes a sample of the groups. With no contact left offline, there is no second block at the
    // bottom, so the shown names must be in one plain order.
    for (int g = 0; g < groups; g += 7) {
        auto texts = test.shownInGroup(g);
        EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end())) << g;
        EXPECT_EQ(static_cast<int>(texts.size()), perGroup);
    }
}

// Group size is 10,000 / 50 = 200, and groups 0, 7, 14 and so on up to 49 are checked for order.
TEST_F(LargeContactListTest, StormOfTenThousandStatusChangesUpdatesRows) {
    checkStorm(*this, container, model(), 10000, 50);
}

// The same storm at a smaller size on the other fixture. With 6 groups of 100 contacts, the step
// of 7 checks the order of group 0 alone.
TEST_F(ContactListTest, StormOfStatusChangesPassesTheModelTester) {
    checkStorm(*this, container, model(), 600, 6);
}

TEST_F(ContactListTest, BatchIsAppliedInSlicesAcrossTheEventLoop) {
    container.loadContactList(generatedList(300, 3));
    for (int i = 0; i < 300; ++i)
        container.setContactStatus(change(QStringLiteral("c%1@example.org").arg(i), 2));
    // The running flag is checked straight after the call, before the event loop gets a turn.
    // Contact 299 is the last in the queue and so must still show its loaded status 1; after the
    // wait it shows 2.
    container.setSliceBudget(0ns);  // one change per slice
    container.applyContactStatuses();
    EXPECT_TRUE(container.statusBatchRunning());
    EXPECT_EQ(container.contactWithEmail("c299@example.org")->displayStatus(), 1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !container.statusBatchRunning(); }));
    EXPECT_EQ(container.contactWithEmail("c299@example.org")->displayStatus(), 2);
}

// ---- Presence batches ----

TEST_F(ContactListTest, ThreeChangesForOnePersonApplyOnlyTheLast) {
    container.loadContactList(listOf({{"Ann", 9}, {"Bob", 9}}));
    container.setContactStatus(change("u0@example.org", 1, "one"));
    container.setContactStatus(change("u1@example.org", 2));
    container.setContactStatus(change("u0@example.org", 2, "two"));
    // Wire number 4 with the top bit set means invisible, which is application status 7.
    container.setContactStatus(change("u0@example.org", 4 | 0x80000000u, "three"));
    EXPECT_EQ(container.pendingStatusCount(), 2);  // one per person
    QSignalSpy notices(&container, &KivContactListController::statusNotice);
    // Options are read, changed and set as a whole, so the fields this test does not care about
    // keep their values. They are set after the changes were queued and still count, because
    // notices are decided when the batch is applied.
    KivContactListOptions options = container.options();
    options.popupStatus = true;
    container.setOptions(options);
    container.applyContactStatuses();
    EXPECT_EQ(container.pendingStatusCount(), 0);
    KivContactViewController* ann = container.contactWithEmail("u0@example.org");
    EXPECT_EQ(ann->displayStatus(), 7);
    EXPECT_EQ(ann->data().storedStatusTitle(), "three");
    EXPECT_EQ(notices.count(), 2);  // Ann once, Bob once
}

// A batch that meets a closed session is thrown away, not postponed. The second call, made with
// the session up again, would bring Ann online if anything had been kept.
TEST_F(ContactListTest, QueuedChangesAreDroppedWhenTheSessionIsDown) {
    container.loadContactList(listOf({{"Ann", 9}}));
    container.setContactStatus(change("u0@example.org", 1));
    sessionUp = false;
    container.applyContactStatuses();
    sessionUp = true;
    container.applyContactStatuses();
    EXPECT_EQ(container.contactWithEmail("u0@example.org")->displayStatus(), 9);
}

// Nothing calls applyContactStatuses here. The wait of 7 seconds leaves 2 to spare over the
// timer's 5.
TEST_F(ContactListTest, TheFiveSecondTimerAppliesTheQueue) {
    container.loadContactList(listOf({{"Ann", 9}}));
    container.setContactStatus(change("u0@example.org", 1));
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return container.contactWithEmail("u0@example.org")->displayStatus() == 1; }, 7s));
}

struct NoticeCase {
    const char* label;
    int from;
    uint32_t wire;
    const char* uri;
    // The setting for all contacts; the next field is the switch of the single contact. Either one
    // is enough for a notice.
    bool popup;
    bool notify;
    bool expected;
};

class StatusNoticeTest : public ContactListTest,
                         public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(StatusNoticeTest, IsRaisedOnlyForAVisibleChange) {
    const NoticeCase& c = GetParam();
    container.loadContactList(listOf({{"Ann", c.from}}));
    KivContactListOptions options = container.options();
    options.popupStatus = c.popup;
    container.setOptions(options);
    // Set after loading, because the contact's controller does not exist before that.
    container.contactWithEmail("u0@example.org")->setNotify(c.notify);
    QSignalSpy notices(&container, &KivContactListController::statusNotice);
    KivContactStatusChange update = change("u0@example.org", c.wire);
    update.uri = QString::fromUtf8(c.uri);
    container.setContactStatus(update);
    container.applyContactStatuses();
    // Stops the test on a wrong count, since the lines below read the first notice and need it to
    // be there.
    ASSERT_EQ(notices.count(), c.expected ? 1 : 0);
    if (c.expected) {
        // Argument 1 is the shown name and argument 2 the ready text, in which 351 is the name of
        // the online status.
        EXPECT_EQ(notices[0][1].toString(), "Ann");
        EXPECT_EQ(notices[0][2].toString(), "changed status: <351>");
    }
}

// The last two rows keep the popup setting on and still expect silence: going offline raises no
// notice, and neither does a change to the status the contact already has.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusNoticeTest,
    ::testing::Values(NoticeCase{"popup_on", 9, 1, "", true, false, true},
                      NoticeCase{"contact_notify", 9, 1, "", false, true, true},
                      NoticeCase{"both_off", 9, 1, "", false, false, false},
                      NoticeCase{"going_offline", 1, 0, "", true, false, false},
                      NoticeCase{"same_status", 1, 1, "", true, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Ordering and filters ----

struct OrderCase {
    const char* label;
    // Each entry gives name and status, then, where needed, the group and a 1 for an ignored
    // contact.
    std::vector<ContactSpec> contacts;
    bool byStatus;
    std::vector<std::string> expected;
};

class OrderingTest : public ContactListTest, public ::testing::WithParamInterface<OrderCase> {};

// The options are set after the list is loaded, so a list that is already on show has to be put in
// the new order.
TEST_P(OrderingTest, GroupShowsContactsInListOrder) {
    container.loadContactList(listOf(GetParam().contacts));
    setOptions(true, GetParam().byStatus, false);
    EXPECT_EQ(shownInGroup(0), GetParam().expected);
}

// Without sorting by status the list has just two blocks, so away Cid stands before offline Ann
// and next to online Bob. Sorting by status ranks 6 and 8 highest, then 1 and the user statuses,
// then 7, 2, 5 and last 9. Equal ranks fall back to the name, where capitals come before small
// letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderingTest,
    ::testing::Values(
        OrderCase{"alias_online_first",
                  {{"Ann", 9}, {"Bob", 1}, {"Cid", 2}},
                  false,
                  {"Bob", "Cid", "Ann"}},
        OrderCase{"alias_case_sensitive",
                  {{"bob", 1}, {"Bob", 1}, {"Ann", 1}},
                  false,
                  {"Ann", "Bob", "bob"}},
        OrderCase{"equal_status_by_alias", {{"Zed", 2}, {"Amy", 2}}, true, {"Amy", "Zed"}},
        OrderCase{"status_rank",
                  {{"a", 9}, {"b", 5}, {"c", 2}, {"d", 7}, {"e", 1}, {"f", 6}},
                  true,
                  {"f", "e", "d", "c", "b", "a"}},
        OrderCase{
            "user_status_counts_as_online", {{"b", 2}, {"a", 20}, {"c", 1}}, true, {"a", "c", "b"}},
        OrderCase{"connecting_ranks_with_free_for_chat",
                  {{"b", 6}, {"c", 1}, {"a", 8}},
                  true,
                  {"a", "b", "c"}}),
    [](const auto& info) { return std::string(info.param.label); });

struct FilterCase {
    const char* label;
    bool byGroups;
    bool onlineOnly;
    std::vector<ContactSpec> contacts;
    std::vector<std::string> topLevel;
};

class FilterTest : public ContactListTest, public ::testing::WithParamInterface<FilterCase> {};

// Here the options come first and the list is loaded under them, the reverse of the ordering test.
// Groups 0 and 1 are passed explicitly, so they exist even when no contact is in them.
TEST_P(FilterTest, ShowsWhatTheOptionsLetThrough) {
    const FilterCase& c = GetParam();
    setOptions(c.byGroups, false, c.onlineOnly);
    container.loadContactList(listOf(c.contacts, {0, 1}));
    EXPECT_EQ(shown(), c.topLevel);
}

// Group counts are online over total. Ignored contacts are left out of both, so Ann, Bob and an
// ignored one give "1/2". Hiding offline contacts changes rows and not counts: G1 keeps "(0/1)"
// though Bob is not shown. The phone group shows a total alone, and a phone contact passes the
// online filter.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTest,
    ::testing::Values(
        FilterCase{"groups_with_counts",
                   true,
                   false,
                   {{"Ann", 1, 0}, {"Bob", 9, 0}, {"Ign", 1, 0, 1}},
                   {"G0 (1/2)", "G1 (0/0)"}},
        FilterCase{"online_only_keeps_groups_without_online",
                   true,
                   true,
                   {{"Bob", 9, 1}},
                   {"G0 (0/0)", "G1 (0/1)"}},
        FilterCase{
            "empty_phone_group_hidden", true, true, {{"Ann", 1, 0}}, {"G0 (1/1)", "G1 (0/0)"}},
        FilterCase{"phone_group_shown_with_total",
                   true,
                   true,
                   {{"Tel", 12, 103}},
                   {"G0 (0/0)", "G1 (0/0)", "<420> (1)"}},
        FilterCase{"flat_online_only_keeps_phone_contact",
                   false,
                   true,
                   {{"Bob", 9, 0}, {"Ann", 1, 1}, {"Tel", 12, 103}, {"Ign", 1, 0, 1}},
                   {"Ann", "Tel"}},
        FilterCase{"flat_all",
                   false,
                   false,
                   {{"Bob", 9, 0}, {"Ann", 1, 1}, {"Cid", 2, 0}},
                   {"Ann", "Cid", "Bob"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Going offline must take out one row, and coming back must put Ann in her sorted place before
// Bob, not at the end. A model reset would show the same names but lose the view's selection and
// scroll position, hence the spy.
TEST_F(ContactListTest, OnlineOnlyHidesAContactGoingOfflineRowByRow) {
    setOptions(true, false, true);
    container.loadContactList(listOf({{"Ann", 1}, {"Bob", 1}}));
    QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    container.setContactStatus(change("u0@example.org", 0));
    container.applyContactStatuses();
    EXPECT_EQ(shownInGroup(0), std::vector<std::string>{"Bob"});
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(resets.count(), 0);
    container.setContactStatus(change("u0@example.org", 1));
    container.applyContactStatuses();
    EXPECT_EQ(shownInGroup(0), (std::vector<std::string>{"Ann", "Bob"}));
}

TEST_F(ContactListTest, CollapsedGroupShowsNoContactsAndIsStored) {
    std::vector<std::pair<quint32, bool>> stored;
    KivContactListOptions options = container.options();
    // Answers for each group id whether it starts open, so group 1 is loaded closed and its
    // contact has no row.
    options.groupExpanded = [](quint32 id) { return id != 1; };
    options.storeGroupExpanded = [&](quint32 id, bool expanded) {
        stored.push_back({id, expanded});
    };
    container.setOptions(options);
    container.loadContactList(listOf({{"Ann", 1, 0}, {"Bob", 1, 1}}, {0, 1}));
    EXPECT_EQ(shownInGroup(1), std::vector<std::string>{});
    container.expandGroup(container.groupWithId(1), true);
    EXPECT_EQ(shownInGroup(1), std::vector<std::string>{"Bob"});
    container.expandGroup(container.groupWithId(0), false);
    EXPECT_EQ(shownInGroup(0), std::vector<std::string>{});
    // Just the two changes made through expandGroup are stored. The state read while loading is
    // not written back.
    EXPECT_EQ(stored, (std::vector<std::pair<quint32, bool>>{{1, true}, {0, false}}));
}

// ---- Adding, moving, removing, temporary contacts ----

TEST_F(ContactListTest, StoredDetailsAreLoadedForServerGroupsOnly) {
    std::vector<QString> loaded;
    KivContactListOptions options = container.options();
    options.loadStoredDetails = [&](KivContactViewController& contact) {
        loaded.push_back(contact.data().email());
        // The hook may change the contact it is given, and the last check shows that the list
        // keeps the change.
        contact.setNotify(true);
    };
    container.setOptions(options);
    container.loadContactList(listOf({{"Ann", 1, 0}, {"Tel", 12, 103}, {"Wait", 1, 10000}}));
    container.addTemporaryContact("who@example.org", {});
    EXPECT_EQ(loaded, std::vector<QString>{"u0@example.org"});
    EXPECT_TRUE(container.contactWithEmail("u0@example.org")->notify());
}

// The record has id 30 and asks for group 7, which does not exist. A regular group is not made on
// demand, so nothing is added and the result is null; the temporary group further down behaves
// differently.
TEST_F(ContactListTest, AddingToAMissingRegularGroupFails) {
    container.loadContactList(listOf({}));
    EXPECT_EQ(container.addContact(Row::controllerForContact(KivContactData(), 30, 7)), nullptr);
}

// Id 20 already belongs to Ann in this group. The call returns the existing controller, takes the
// status 2 from the new record and drops the rest, so the name stays "Ann" and no second row
// appears.
TEST_F(ContactListTest, ContactIdAlreadyInTheGroupTakesTheNewStatus) {
    container.loadContactList(listOf({{"Ann", 9}}));
    auto again = contactEntry("u0@example.org", "Other", 2, 0, 20);
    KivContactViewController* kept = container.addContact(
        Row::controllerForContact(contactRecord(again), again.userId, again.groupId));
    ASSERT_EQ(kept, container.contactWithEmail("u0@example.org"));
    EXPECT_EQ(kept->displayStatus(), 2);
    EXPECT_EQ(kept->data().alias(), "Ann");
    EXPECT_EQ(shownInGroup(0), std::vector<std::string>{"Ann"});
}

TEST_F(ContactListTest, StrangerBecomesATemporaryContactInItsOwnGroup) {
    container.loadContactList(listOf({{"Ann", 1}}));
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    KivContactViewController* stranger = container.addTemporaryContact("who@example.org", "Who");
    ASSERT_NE(stranger, nullptr);
    // The group did not exist before; adding the first stranger creates it. Its position 203 puts
    // it below the regular groups.
    KivGroupViewController* temporary = container.groupWithId(10100);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->groupIndex(), 203u);
    EXPECT_EQ(stranger->contactId(), 1000u);
    // Status 11 marks a temporary contact and does not count as online, so the group's title has a
    // total and no online number.
    EXPECT_EQ(stranger->displayStatus(), 11);
    EXPECT_FALSE(stranger->isOnline());
    EXPECT_EQ(container.contactWithEmail("who@example.org"), stranger);
    EXPECT_EQ(shown(), (std::vector<std::string>{"G0 (1/1)", "<422> (1)"}));
    EXPECT_EQ(shownInGroup(1), std::vector<std::string>{"Who"});
    EXPECT_EQ(container.nextGroupIndex(), 1u);  // special positions do not count

    // A second stranger shares the temporary id but is a contact of its own.
    KivContactViewController* second = container.addTemporaryContact("two@example.org", {});
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, stranger);
    EXPECT_EQ(container.contactWithEmail("two@example.org"), second);
    // An address that is already listed gives back the contact it has, so the total stays at 2. An
    // address without an at sign gives null.
    EXPECT_EQ(container.addTemporaryContact("who@example.org", {}), stranger);
    EXPECT_EQ(shown(), (std::vector<std::string>{"G0 (1/1)", "<422> (2)"}));
    EXPECT_EQ(container.addTemporaryContact("bad-address", {}), nullptr);

    // Both strangers have the same id, so removal must go by the contact itself. Taking out the
    // second one first leaves the earlier one in place to be removed next.
    EXPECT_NE(container.removeContact(second), nullptr);
    // The returned row keeps the removed contact usable by the caller. It has been given id 2000
    // and group 10200, so it no longer looks like a member of the list.
    auto row = container.removeContact(stranger);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->contact()->contactId(), 2000u);
    EXPECT_EQ(row->contact()->groupId(), 10200u);
    // The temporary group disappears with its last contact, and again by single row changes
    // without a reset.
    EXPECT_EQ(container.groupWithId(10100), nullptr);
    EXPECT_EQ(container.contactWithEmail("who@example.org"), nullptr);
    EXPECT_EQ(shown(), std::vector<std::string>{"G0 (1/1)"});
    EXPECT_EQ(resets.count(), 0);
}

// Group 0 is a regular group and stays as "(0/0)" after its last contact has left. The phone group
// 103 exists for its contacts and goes with the last of them.
TEST_F(ContactListTest, RemovingTheLastContactKeepsARegularGroup) {
    container.loadContactList(listOf({{"Ann", 1}, {"Tel", 12, 103}}));
    EXPECT_NE(container.removeContact(container.contactWithEmail("u0@example.org")), nullptr);
    EXPECT_NE(container.groupWithId(0), nullptr);
    EXPECT_NE(container.removeContact(container.contactWithEmail("u1@example.org")), nullptr);
    EXPECT_EQ(container.groupWithId(103), nullptr);
    EXPECT_EQ(shown(), std::vector<std::string>{"G0 (0/0)"});
}

// The same controller object is used before and after, so pointers to the contact stay valid
// across a move. Row, group id, both counts and the address lookup must all follow.
TEST_F(ContactListTest, MovingAContactMovesItsRowAndKeepsItFindable) {
    container.loadContactList(listOf({{"Ann", 1, 0}, {"Bob", 1, 0}}, {0, 1}));
    KivContactViewController* ann = container.contactWithEmail("u0@example.org");
    container.moveContactToGroup(ann, 1);
    EXPECT_EQ(ann->groupId(), 1u);
    EXPECT_EQ(shownInGroup(0), std::vector<std::string>{"Bob"});
    EXPECT_EQ(shownInGroup(1), std::vector<std::string>{"Ann"});
    EXPECT_EQ(container.contactWithEmail("u0@example.org"), ann);
    EXPECT_EQ(shown(), (std::vector<std::string>{"G0 (1/1)", "G1 (1/1)"}));
}

// The group decides the status here: Wait is listed as online, but group 10000 turns that into 10.
// The phone contact has no address, so it can be found by its number alone, and its title is that
// number with a plus sign.
TEST_F(ContactListTest, NotAuthorizedAndPhoneGroupsImplyTheirStatus) {
    auto list = listOf({{"Wait", 1, 10000}});
    auto phone = contactEntry("", "Tel", 12, 103, 21);
    phone.phones = QStringLiteral("79990001122");
    list.contacts.push_back(phone);
    container.loadContactList(list);
    KivContactViewController* waiting = container.contactWithEmail("u0@example.org");
    EXPECT_EQ(waiting->displayStatus(), 10);
    // The special groups have fixed positions: 201 for phones, 202 for not authorized and 203 for
    // temporary contacts.
    EXPECT_EQ(container.groupWithId(10000)->groupIndex(), 202u);
    KivContactViewController* tel = container.contactWithPhone("+79990001122");
    ASSERT_NE(tel, nullptr);
    EXPECT_EQ(tel->displayStatus(), 12);
    EXPECT_EQ(tel->displayTitle(), "+79990001122");
    EXPECT_EQ(container.groupWithId(103)->groupIndex(), 201u);
    // A presence change does not lift the not-authorized state.
    container.setContactStatus(change("u0@example.org", 1));
    container.applyContactStatuses();
    EXPECT_EQ(waiting->displayStatus(), 10);
}

// Any state other than signed in leaves neither rows nor contacts to find. Loading the next list
// is enough to switch back; no separate call is needed.
TEST_F(ContactListTest, ViewStatesEmptyTheListUntilSignedIn) {
    container.loadContactList(listOf({{"Ann", 1}}));
    container.setRegisterredView(KivContactListController::kConnecting);
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_EQ(container.contactWithEmail("u0@example.org"), nullptr);
    container.loadContactList(listOf({{"Bob", 1}}));
    EXPECT_EQ(shownInGroup(0), std::vector<std::string>{"Bob"});
}

TEST_F(ContactListTest, MakeAllContactsOfflineDropsQueuedChanges) {
    container.loadContactList(listOf({{"Ann", 1}, {"Bob", 2}}));
    container.setContactStatus(change("u0@example.org", 2));
    // Must empty the queue as well as set the statuses. Otherwise the next batch would bring Ann
    // back as away with the change queued above.
    container.makeAllContactsOffline();
    container.applyContactStatuses();
    EXPECT_EQ(container.contactWithEmail("u0@example.org")->displayStatus(), 9);
    EXPECT_EQ(shown(), std::vector<std::string>{"G0 (0/2)"});
}

TEST_F(ContactListTest, ContactDragsOnlyToAnotherRegularGroup) {
    container.loadContactList(listOf({{"Ann", 1, 0}, {"Tel", 12, 103}}, {0, 1}));
    QSignalSpy asked(&model(), &KivContactListModel::moveRequested);
    const QModelIndex ann = model().indexOfContact(container.contactWithEmail("u0@example.org"));
    const QModelIndex tel = model().indexOfContact(container.contactWithEmail("u1@example.org"));
    const QModelIndex own = model().indexOfGroup(container.groupWithId(0));
    const QModelIndex other = model().indexOfGroup(container.groupWithId(1));
    const QModelIndex phones = model().indexOfGroup(container.groupWithId(103));
    // A phone contact cannot be dragged, so there is no drag data for it at all.
    EXPECT_EQ(model().mimeData({tel}), nullptr);
    // Ownership of the returned object passes to the caller, hence the smart pointer. Its payload
    // is the address, not a pointer or a row, so it stays meaningful if the list changes during
    // the drag.
    std::unique_ptr<QMimeData> drag(model().mimeData({ann}));
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->data(KivContactListModel::kContactMimeType), "u0@example.org");
    // Row -1 with a valid parent means a drop onto that item. The contact's own group, the phone
    // group and another contact's row are all refused.
    EXPECT_FALSE(model().canDropMimeData(drag.get(), Qt::MoveAction, -1, 0, own));
    EXPECT_FALSE(model().canDropMimeData(drag.get(), Qt::MoveAction, -1, 0, phones));
    EXPECT_FALSE(model().canDropMimeData(drag.get(), Qt::MoveAction, -1, 0, ann));
    EXPECT_TRUE(model().dropMimeData(drag.get(), Qt::MoveAction, -1, 0, other));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0].toString(), "u0@example.org");
    EXPECT_EQ(asked[0][1].toUInt(), 1u);
    // Only a request: the contact stays until the server agrees.
    EXPECT_EQ(container.contactWithEmail("u0@example.org")->groupId(), 0u);
}

// Texts are read as signed numbers and then taken as 32 bits: -2147483647 is 0x80000001, the
// invisible flag plus online, and so becomes 7.
TEST_F(ContactListTest, StatusNotificationWithoutUriIsReadAsAWireStatus) {
    container.loadContactList(listOf({{"Ann", 9}, {"Bob", 1}}));
    // The notification's decimal texts: invisible online, and wire status 3.
    container.setContactStatus(KivUserInfo{{"email", "u0@example.org"}, {"status", "-2147483647"}});
    // Wire number 3 reads as offline, so Bob goes from 1 to 9. The client program travels in the
    // same notification and is stored with it.
    container.setContactStatus(
        KivUserInfo{{"email", "u1@example.org"}, {"status", "3"}, {"agent", "client=webchat"}});
    container.applyContactStatuses();
    EXPECT_EQ(container.contactWithEmail("u0@example.org")->displayStatus(), 7);
    KivContactViewController* bob = container.contactWithEmail("u1@example.org");
    EXPECT_EQ(bob->displayStatus(), 9);
    EXPECT_EQ(bob->data().userAgentName(), "webchat");
}

// The counts are filled into a text that also holds the name. If the name were put in first and
// the numbers afterwards with arg(), its own "%1" would be replaced too, so the check demands it
// back letter for letter.
TEST_F(ContactListTest, GroupNameFromTheServerIsNotAPattern) {
    KivContactListSnapshot list;
    list.groups.push_back({QStringLiteral("50%1 %2"), 0, 0});
    container.loadContactList(list);
    EXPECT_EQ(shown(), std::vector<std::string>{"50%1 %2 (0/0)"});
}

// ---- Unseen events ----

TEST_F(ContactListTest, EventPicturesStackAndCount) {
    container.loadContactList(listOf({{"Ann", 1}}));
    KivContactViewController* ann = container.contactWithEmail("u0@example.org");
    QSignalSpy attention(&container, &KivContactListController::attentionRequested);
    // The second call with the same picture adds nothing, so the count stays at 1. A different
    // picture goes on top and is the one shown.
    ann->startAnimateOnMessage("message");
    ann->startAnimateOnMessage("message");
    EXPECT_EQ(container.eventsCount(), 1);
    ann->startAnimateOnMessage("wakeup_d");
    EXPECT_EQ(container.eventsCount(), 2);
    EXPECT_EQ(attention.count(), 1);
    EXPECT_EQ(model().indexOfContact(ann).data(KivContactListModel::StatusImageRole), "wakeup_d");
    // Takes off the latest picture and uncovers the one below it. The contact stays among the
    // contacts with events until its last picture is gone, and then the row shows the status
    // picture again.
    ann->stopAnimateOnMessage();
    EXPECT_EQ(model().indexOfContact(ann).data(KivContactListModel::StatusImageRole), "message");
    EXPECT_EQ(container.contactEvents().size(), 1u);
    ann->stopAnimateOnMessage();
    EXPECT_EQ(model().indexOfContact(ann).data(KivContactListModel::StatusImageRole),
              "status_online");
    EXPECT_TRUE(container.contactEvents().empty());
    EXPECT_EQ(container.eventsCount(), 0);
    EXPECT_FALSE(container.showNextEvent());
}

TEST_F(ContactListTest, EventsBlinkAndShowTheLatestConversation) {
    container.loadContactList(listOf({{"Ann", 1}, {"Bob", 1}}));
    container.contactWithEmail("u0@example.org")->startAnimateOnMessage("message");
    container.contactWithEmail("u1@example.org")->startAnimateOnMessage("message");
    QSignalSpy ticks(&container, &KivContactListController::blinkTick);
    // Two ticks are needed to show that the blinking repeats while events are waiting.
    ASSERT_TRUE(kivtest::waitUntil([&] { return ticks.count() >= 2; }, 3s));
    QSignalSpy asked(&container, &KivContactListController::conversationRequested);
    EXPECT_TRUE(container.showNextEvent());
    // Bob's event came after Ann's, so his conversation is the one asked for.
    EXPECT_EQ(asked[0][0].toString(), "u1@example.org");
    container.removeAllEvents();
    EXPECT_EQ(container.eventsCount(), 0);
    EXPECT_FALSE(container.showNextEvent());
}

// The contact is matched by its address, since the new list gives it another name. The waiting
// event must be attached to the controller found after loading, which is why the test looks it up
// again and does not go on with the earlier pointer.
TEST_F(ContactListTest, NewListTakesOverUnseenEvents) {
    container.loadContactList(listOf({{"Ann", 1}}));
    KivContactViewController* before = container.contactWithEmail("u0@example.org");
    before->startAnimateOnMessage("message");
    container.loadContactList(listOf({{"Ann again", 1}, {"Bob", 1}}));
    KivContactViewController* after = container.contactWithEmail("u0@example.org");
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(container.contactEvents().size(), 1u);
    EXPECT_EQ(container.contactEvents().front(), after);
    EXPECT_EQ(after->eventQueue(), QStringList{"message"});
    EXPECT_EQ(model().indexOfContact(after).data(KivContactListModel::StatusImageRole), "message");
    after->stopAnimateOnMessage();
    EXPECT_EQ(container.eventsCount(), 0);
}

struct MessageEventCase {
    const char* label;
    quint32 flags;
    bool temporary;
    // In these rows 1 means the antispam setting is on and 2 that it is off.
    int antispam;
    const char* picture;
};

class MessageEventTest : public ContactListTest,
                         public ::testing::WithParamInterface<MessageEventCase> {};

// The same flags can give different pictures for a listed contact and for a stranger, so the row
// chooses which of the two is asked. An empty result means the message has no picture.
TEST_P(MessageEventTest, PicksThePictureOfTheUnseenEvent) {
    const MessageEventCase& c = GetParam();
    container.loadContactList(listOf({{"Ann", 1}}));
    KivContactViewController* contact = c.temporary
                                            ? container.addTemporaryContact("who@example.org", {})
                                            : container.contactWithEmail("u0@example.org");
    EXPECT_EQ(contact->eventPictureForMessage(c.flags, c.antispam), QString::fromLatin1(c.picture));
}

// For a stranger, antispam replaces the plain message picture but not the wake-up or the
// authorization request. An authorization request from somebody already in the list gives no
// picture, and neither does typing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageEventTest,
    ::testing::Values(MessageEventCase{"plain", 0, false, 1, "message"},
                      MessageEventCase{"rich", 0x80, false, 1, "message"},
                      MessageEventCase{"sms", 0x800, false, 1, "message"},
                      MessageEventCase{"typing", 0x400, false, 1, ""},
                      MessageEventCase{"wake_up", 0x4000, false, 1, "wakeup_d"},
                      MessageEventCase{"wake_up_from_stranger", 0x4000, true, 1, "wakeup_d"},
                      MessageEventCase{"stranger_with_antispam", 0, true, 1, "middle_antispam"},
                      MessageEventCase{"stranger_without_antispam", 0, true, 2, "message"},
                      MessageEventCase{"authorization_from_stranger", 0x08, true, 1,
                                       "authorize_request"},
                      MessageEventCase{"authorization_from_contact", 0x08, false, 1, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Paced requests and birthdays ----

TEST(PacedQueue, TakesOneEntryPerPeriodThenStops) {
    std::vector<std::pair<QString, qint64>> taken;
    QElapsedTimer clock;
    KivPacedQueue queue(60ms, [&](const QString& email) {
        taken.push_back({email, clock.elapsed()});
    });
    // Started before the first append, so no waiting time goes unmeasured.
    clock.start();
    for (const char* email : {"a@x", "b@x", "c@x"}) queue.append(email);
    ASSERT_TRUE(kivtest::waitUntil([&] { return taken.size() == 3; }));
    EXPECT_EQ(taken[0].first, "a@x");
    EXPECT_EQ(taken[2].first, "c@x");
    // The limits of 55 and 110 lie a little under one and two periods of 60 ms, because timers may
    // fire slightly early.
    EXPECT_GE(taken[0].second, 55);
    EXPECT_GE(taken[2].second - taken[0].second, 110);
    EXPECT_FALSE(queue.isActive());
}

TEST_F(ContactListTest, ProfileRequestsOnlyWhileTheSessionIsUp) {
    container.loadContactList(listOf({{"Ann", 1}}));
    sessionUp = false;
    // Made while the session is down, so it must not lead to a request. The call is repeated below
    // with the session up.
    container.updateDetails(container.contactWithEmail("u0@example.org"));
    sessionUp = true;
    QSignalSpy requested(&container, &KivContactListController::profileRequested);
    container.updateDetails(container.contactWithEmail("u0@example.org"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return requested.count() == 1; }, 6s));
    EXPECT_EQ(requested[0][0].toString(), "u0@example.org");
}

TEST_F(ContactListTest, BirthdayCheckCollectsContactsWithinTheWindow) {
    container.loadContactList(
        listOf({{"Soon", 1}, {"Later", 1}, {"Ignored", 1, 0, 1}, {"Temp", 1, 10100}}));
    const QDate today = QDate::currentDate();
    // In the order of the list above. Ignored and Temp have their birthday today, so it is their
    // kind and not their date that leaves them out.
    const int daysAhead[] = {2, 10, 0, 0};
    for (int i = 0; i < 4; ++i)
        container.contactWithEmail(QStringLiteral("u%1@example.org").arg(i))
            ->data()
            .setBirthday(today.addDays(daysAhead[i]).addYears(-30));
    QSignalSpy checks(&container, &KivContactListController::birthdayCheckRequested);
    container.checkForBirthdays();
    ASSERT_TRUE(kivtest::waitUntil([&] { return checks.count() == 1; }, 3s));
    // The first request has arrived by now. Waiting longer gives a wrong second one the time to
    // show up before the count is checked again.
    kivtest::processEventsFor(1200ms);
    EXPECT_EQ(checks.count(), 1);
    EXPECT_EQ(checks[0][0].toString(), "u0@example.org");

    KivContactViewController* soon = container.contactWithEmail("u0@example.org");
    // The outcome is read from birthday(), not from the return value, which is false in both
    // calls. Two days ahead lies within the window of 3, so the flag is set and the birthday
    // picture is queued.
    EXPECT_FALSE(soon->checkForBirthday(true, today.addDays(2), 3));
    EXPECT_TRUE(soon->birthday());
    EXPECT_EQ(soon->eventQueue(), QStringList{"birthday"});
    // A date five days ago is outside the window, so the same call also takes the flag away again.
    EXPECT_FALSE(soon->checkForBirthday(false, today.addDays(-5), 3));
    EXPECT_FALSE(soon->birthday());
}

}  // namespace
