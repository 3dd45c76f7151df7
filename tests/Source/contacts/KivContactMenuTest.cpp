// The contact menus by kind and session state, the move submenu, and the
// visibility values and flags the menu items lead to.
#include <gtest/gtest.h>

#include "ContactListFixture.h"
#include "KivContactMenu.h"
#include "KivContactOperations.h"
#include "KivContactViewController.h"

namespace {

// Checks KivContactMenu::describe and two static helpers of KivContactOperations by value, with no
// server: the session state goes in as a plain bool. The menu tests load a small list into the
// fixture's container, look up "Who" by nickname and compare the returned entries and move targets
// with literal numbers. The visibility tests need no list, as toggledList and visibilityFlags work
// on integers alone.
struct MenuCase {
    const char* name;
    int status;
    quint32 groupId;
    bool sessionUp;
    std::vector<int> actions;
    std::vector<int> enabled;
};

// The numbers are KivMenuEntry::action values in menu order. They are compared as whole vectors,
// so a reordered, missing or extra entry fails just as a wrong one does.
const std::vector<int> kFull = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// Against the full menu this drops 2, 3, 6, 10, 11 and 12 and adds 13, an entry that none of the
// other lists has; 14 and 15 play the same part for the temporary and phone lists.
const std::vector<int> kUnauthorized = {0, 1, 4, 5, 7, 8, 9, 13};
const std::vector<int> kTemporary = {0, 1, 4, 5, 8, 9, 14};
const std::vector<int> kPhone = {1, 4, 5, 8, 9, 15};

class ContactMenuTest : public ContactListTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(ContactMenuTest, ItemsAndEnablingFollowKindAndSession) {
    const MenuCase& c = GetParam();
    container.loadContactList(listOf({{"Who", c.status, c.groupId}}, {0, 1, 2}));
    KivContactViewController* contact = container.contactWithNickname("Who");
    ASSERT_NE(contact, nullptr);
    // The last argument is the popup option. It stays false here because true would disable the
    // notify entry and break the enabled lists.
    const auto menu = KivContactMenu::describe(*contact, container, c.sessionUp, false);
    std::vector<int> actions, enabled;
    for (const KivMenuEntry& e : menu.entries) {
        actions.push_back(e.action);
        if (e.enabled) enabled.push_back(e.action);
    }
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(enabled, c.enabled);
}

// Signing out keeps the same entries but leaves action 5 alone enabled: a phone contact still
// lists 1, 4, 5, 8, 9 and 15. The case names become part of the test names, so they must be unique
// and valid for gtest.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ContactMenuTest,
    ::testing::Values(MenuCase{"FullSignedIn", 1, 0, true, kFull, kFull},
                      MenuCase{"FullSignedOutOnlyHistory", 1, 0, false, kFull, {5}},
                      MenuCase{"OfflineIsFull", 9, 0, true, kFull, kFull},
                      MenuCase{"Unauthorized", 10, 10000, true, kUnauthorized, kUnauthorized},
                      MenuCase{"UnauthorizedSignedOut", 10, 10000, false, kUnauthorized, {5}},
                      MenuCase{"Temporary", 11, 10100, true, kTemporary, kTemporary},
                      MenuCase{"Phone", 12, 103, true, kPhone, kPhone},
                      MenuCase{"PhoneSignedOut", 12, 103, false, kPhone, {5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactListTest, MoveSubmenuListsOtherRegularGroupsOnly) {
    container.loadContactList(listOf({{"Who", 1, 1}, {"Tel", 12, 103}}, {0, 1, 2}));
    const auto menu =
        KivContactMenu::describe(*container.contactWithNickname("Who"), container, true, false);
    std::vector<quint32> targets;
    for (const KivMoveTarget& t : menu.moveTargets) targets.push_back(t.groupId);
    // Who sits in group 1, so of 0, 1 and 2 only 0 and 2 remain. Tel's group 103 must not be
    // offered as a target.
    EXPECT_EQ(targets, (std::vector<quint32>{0, 2}));
    EXPECT_EQ(menu.moveTargets.front().name, "G0");
}

TEST_F(ContactListTest, NotifyItemIsCheckedAndDisabledByThePopupOption) {
    // The fourth value is the visibility: 2 puts Who on the invisible list, which the checked
    // marks below rely on.
    container.loadContactList(listOf({{"Who", 1, 0, 2}}));
    KivContactViewController* contact = container.contactWithNickname("Who");
    contact->setNotify(true);
    // Returns a copy, since the fallback for an action missing from the menu is a temporary.
    auto entryOf = [](const KivContactMenuDescription& m, int action) {
        for (const KivMenuEntry& e : m.entries)
            if (e.action == action) return e;
        return KivMenuEntry{};
    };
    const auto withOption = KivContactMenu::describe(*contact, container, true, true);
    EXPECT_TRUE(entryOf(withOption, ContactNotify).checked);
    EXPECT_FALSE(entryOf(withOption, ContactNotify).enabled);
    EXPECT_TRUE(entryOf(withOption, ContactInvisibleList).checked);
    EXPECT_FALSE(entryOf(withOption, ContactVisibleList).checked);
    EXPECT_TRUE(
        entryOf(KivContactMenu::describe(*contact, container, true, false), ContactNotify).enabled);
}

// A starting visibility, the list bit to flip and the value expected after it. Bit 1 is ignore, 2
// the invisible list and 4 the visible list.
struct VisibilityCase {
    const char* name;
    int visibility;
    int bit;
    int toggled;
};

class VisibilityToggleTest : public ::testing::TestWithParam<VisibilityCase> {};

TEST_P(VisibilityToggleTest, ListsExcludeEachOther) {
    const VisibilityCase& c = GetParam();
    EXPECT_EQ(KivContactOperations::toggledList(c.visibility, c.bit), c.toggled);
}

// Setting 2 or 4 clears the other, while 1 is left alone: 5 (ignore and visible) with bit 2 loses
// 4, gains 2 and becomes 3. Flipping a bit that is already set only clears it, so 5 with bit 4
// becomes 1.
INSTANTIATE_TEST_SUITE_P(Toggles, VisibilityToggleTest,
                         ::testing::Values(VisibilityCase{"VisibleOn", 0, 4, 4},
                                           VisibilityCase{"VisibleOnLeavesInvisible", 2, 4, 4},
                                           VisibilityCase{"VisibleOffKeepsIgnore", 5, 4, 1},
                                           VisibilityCase{"InvisibleOnLeavesVisible", 5, 2, 3},
                                           VisibilityCase{"InvisibleOff", 2, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every mark of the new value is sent, so dropping one keeps the others.
TEST(VisibilityFlags, CarryEveryMarkOfTheNewValue) {
    EXPECT_EQ(KivContactOperations::visibilityFlags(0), 0u);
    EXPECT_EQ(KivContactOperations::visibilityFlags(1), 0x30u);
    EXPECT_EQ(KivContactOperations::visibilityFlags(2), 0x04u);
    EXPECT_EQ(KivContactOperations::visibilityFlags(4), 0x08u);
    // Marks combine by OR: 5 is 1 and 4, so 0x30 and 0x08 give 0x38. In the same way 3 gives 0x30
    // and 0x04, which is 0x34.
    EXPECT_EQ(KivContactOperations::visibilityFlags(5), 0x38u);
    EXPECT_EQ(KivContactOperations::visibilityFlags(3), 0x34u);
}

}  // namespace
