// The message window's rules on its own: tabs added, fitted to the strip,
// cycled and closed, the question before closing several tabs, the
// multicast widening and the wake-up shake.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ConversationSet.h"
#include "KivMessageWindowContentController.h"
#include "KivMessageWindowController.h"
#include "KivSettings.h"

namespace {

using Conversations = kivtest::ConversationSet;

// Every tab 125 wide (title 100): a strip of 600 leaves room for four.
constexpr int kTitleWidth = 100;

// A fresh message window holding the given number of conversations. The strip gets its width
// before the first tab arrives, and since setContent also selects what it opens, the
// highest-numbered tab is in front at the start.
struct Window {
    explicit Window(int tabs, int stripWidth = 600) : conversations(tabs), window(true) {
        window.tabView()->parentDidResize(stripWidth);
        for (int i = 0; i < tabs; ++i) window.setContent(&conversations[i], kTitleWidth);
    }
    // Finds the conversation by address, so a tab is known by its content and not by its place in
    // the strip. The loop has no upper bound: the item must belong to one of this fixture's
    // conversations.
    int indexOf(const KivTabViewItem* item) {
        for (int i = 0;; ++i)
            if (&item->content() == &conversations[i]) return i;
    }
    // Needs a selected tab; after the last one is closed there is nothing to look up.
    int selected() { return indexOf(window.tabView()->selectedItem()); }
    // Keeps the order in which hiddenItems() gives the tabs, because the fitting cases compare the
    // order as well as the set.
    std::vector<int> hidden() {
        std::vector<int> out;
        for (KivTabViewItem* item : window.tabView()->hiddenItems()) out.push_back(indexOf(item));
        return out;
    }
    // Declared before the window on purpose of lifetime: members are destroyed in reverse, so the
    // window goes first, while the conversations it was given still exist.
    Conversations conversations;
    KivMessageWindowController window;
};

// Reopening must find the existing tab instead of adding a fourth. Selecting it also swaps the
// visible content: conversation 0 is shown, conversation 2, in front until then, is hidden, and
// the caption follows.
TEST(MessageWindowTabs, OpeningTheSameConversationAgainSelectsItsTab) {
    Window w(3);
    EXPECT_EQ(w.selected(), 2);
    w.window.setContent(&w.conversations[0], kTitleWidth);
    EXPECT_EQ(w.window.tabView()->count(), 3);
    EXPECT_EQ(w.selected(), 0);
    EXPECT_FALSE(w.conversations[0].isHidden());
    EXPECT_TRUE(w.conversations[2].isHidden());
    EXPECT_EQ(w.window.caption(), "C0 - ");
}

struct FitCase {
    const char* name;
    int tabs;
    int select;
    int width;
    std::vector<int> hidden;  // overflow menu order
};

// Each case fixes the number of tabs, the selected one and the final strip width, and expects the
// hidden tabs in exact order.
class MessageWindowFitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(MessageWindowFitting, TabsAroundTheSelectedOneShow) {
    const FitCase& c = GetParam();
    // Opened and selected on a wide strip, then narrowed.
    Window w(c.tabs, 10000);
    // At 10000 even six tabs, 750 in all, fit, so the hidden tabs checked below result from the
    // narrowing alone.
    w.window.selectTabWithContent(w.conversations[c.select]);
    w.window.tabView()->parentDidResize(c.width);
    EXPECT_EQ(w.hidden(), c.hidden);
    // The button must be there exactly when something is hidden, so no tab becomes unreachable and
    // no empty menu is offered.
    EXPECT_EQ(w.window.tabView()->overflowButtonShown(), !c.hidden.empty());
    // A strip of 100 cannot hold even one tab of 125, so there the selected tab is hidden too and
    // the check would be wrong.
    if (c.width >= 200) {
        EXPECT_FALSE(w.window.tabView()->selectedItem()->hidden());
    }
}

// Four tabs need 500 and fit into 600; five need 625, so one goes. With tab 0 selected that is tab
// 4, with tab 2 selected it is tab 0. At 400 only tabs 2 and 3 stay. At 100 all three are hidden,
// the selected one heading the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageWindowFitting,
    ::testing::Values(FitCase{"AllFit", 4, 0, 600, {}}, FitCase{"LastOfFiveHidden", 5, 0, 600, {4}},
                      FitCase{"MiddleSelected", 5, 2, 600, {0}},
                      FitCase{"SeveralHiddenInTakingOrder", 6, 2, 400, {4, 1, 5, 0}},
                      FitCase{"NarrowerThanOneTab", 3, 1, 100, {1, 0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageWindowTabs, SelectingAHiddenTabBringsItIntoView) {
    Window w(6);
    w.window.tabView()->parentDidResize(400);
    w.window.selectTabWithContent(w.conversations[0]);
    // Without a hidden tab the loop below would pass and prove nothing.
    ASSERT_FALSE(w.hidden().empty());
    for (int i : {5, 1, 3}) {
        w.window.selectTabWithContent(w.conversations[i]);
        EXPECT_EQ(w.selected(), i);
        EXPECT_FALSE(w.window.tabView()->selectedItem()->hidden()) << i;
    }
}

struct CycleCase {
    const char* name;
    int select;
    bool forward;
    int expected;
};

class MessageWindowCycling : public ::testing::TestWithParam<CycleCase> {};

// Opening leaves the last tab selected, so the starting tab is chosen explicitly before the single
// step.
TEST_P(MessageWindowCycling, NextAndPreviousWrapAround) {
    const CycleCase& c = GetParam();
    Window w(3);
    w.window.selectTabWithContent(w.conversations[c.select]);
    w.window.tabView()->selectNext(c.forward);
    EXPECT_EQ(w.selected(), c.expected);
}

// With three tabs, a step forward from 2 lands on 0 and a step back from 0 lands on 2; the other
// two cases move by one without wrapping.
INSTANTIATE_TEST_SUITE_P(Cases, MessageWindowCycling,
                         ::testing::Values(CycleCase{"NextOnLastIsFirst", 2, true, 0},
                                           CycleCase{"PreviousOnFirstIsLast", 0, false, 2},
                                           CycleCase{"Next", 0, true, 1},
                                           CycleCase{"Previous", 2, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing tab 1 while it is in front selects tab 0, not its neighbour 2. Closing tab 2 in the
// background asks for nothing more. Only when tab 0, the last, goes does the controller emit
// closeWanted, once, while contentClosed comes for each of the three.
TEST(MessageWindowTabs, ClosingTheActiveTabSelectsTheFirstAndTheLastClosesTheWindow) {
    Window w(3);
    QSignalSpy closed(&w.window, &KivMessageWindowController::contentClosed);
    QSignalSpy closeWanted(&w.window, &KivMessageWindowController::closeWanted);
    w.window.selectTabWithContent(w.conversations[1]);
    w.window.contentNeedToBeClosed(w.conversations[1]);
    EXPECT_EQ(w.selected(), 0);
    EXPECT_TRUE(w.conversations[1].isHidden());
    w.window.contentNeedToBeClosed(w.conversations[2]);
    EXPECT_EQ(closeWanted.count(), 0);
    w.window.contentNeedToBeClosed(w.conversations[0]);
    EXPECT_EQ(closed.count(), 3);
    EXPECT_EQ(closeWanted.count(), 1);
}

// The answer has three states: none keeps the window, false closes it and leaves the setting as it
// was, true closes it and stores "N" so that the question is not asked again.
struct CloseCase {
    const char* name;
    int tabs;
    QString stored;              // "showTabsConfirmDialog" before
    bool hasEmail;               // the account has an e-mail
    std::optional<bool> answer;  // none: the user keeps the window
    bool asked;
    bool closes;
    QString storedAfter;
};

class MessageWindowClosing : public ::testing::TestWithParam<CloseCase> {};

TEST_P(MessageWindowClosing, TheQuestionBeforeClosingSeveralTabs) {
    const CloseCase& c = GetParam();
    Window w(c.tabs);
    KivSettings& data = w.conversations.accountData();
    // An empty value leaves the setting unwritten, which is the state of an account that has never
    // answered.
    if (!c.stored.isEmpty()) data.set("showTabsConfirmDialog", c.stored);
    bool asked = false;
    const bool closes = w.window.windowShouldClose(
        [&] {
            asked = true;
            return c.answer;
        },
        &data, c.hasEmail);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(closes, c.closes);
    // The tabs are already gone when windowShouldClose returns true; a refusal leaves every one in
    // place.
    EXPECT_EQ(w.window.tabView()->count(), closes ? 0 : c.tabs);
    EXPECT_EQ(data.get("showTabsConfirmDialog"), c.storedAfter);
}

// For one tab the answer would be true, so a wrongly asked question would also show as a stored
// "N". In "TurnedOff" an asked question would keep the window open. Without an e-mail the stored
// "N" does not silence the question, yet it survives the answer false.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageWindowClosing,
    ::testing::Values(CloseCase{"OneTabNoQuestion", 1, "", true, true, false, true, ""},
                      CloseCase{"SeveralAsked", 3, "", true, false, true, true, ""},
                      CloseCase{"Declined", 3, "", true, std::nullopt, true, false, ""},
                      CloseCase{"TickedNeverAgain", 3, "", true, true, true, true, "N"},
                      CloseCase{"TurnedOff", 5, "N", true, std::nullopt, false, true, "N"},
                      CloseCase{"NoEmailAlwaysAsks", 2, "N", false, false, true, true, "N"}),
    [](const auto& info) { return std::string(info.param.name); });

// The result is the change of width to apply, not the width itself: 150 on the first show, 0 while
// the panel is already shown, -150 on the first hide, 0 again, then 150. Repeated calls must not
// add up.
TEST(MessageWindowTabs, MulticastPanelsWidenTheWindowOnce) {
    KivMessageWindowController window(true);
    const std::vector<std::pair<bool, int>> steps{{true, 150},   {true, 0},  {false, 0},
                                                  {false, -150}, {false, 0}, {true, 150}};
    for (const auto& [show, change] : steps)
        EXPECT_EQ(window.showMulticastPanel(show, 150), change);
}

// The wake-up is kept for the tab until it comes to the front, then used up. Until then only the
// tab's animation and image show it.
TEST(MessageWindowTabs, AWakeUpInABackgroundTabShakesOnceWhenSelected) {
    Window w(2);
    QSignalSpy shakes(&w.window, &KivMessageWindowController::shakeWanted);
    w.window.selectTabWithContent(w.conversations[1]);
    w.conversations[0].receiveBuzz();
    KivTabViewItem* background = w.window.tabView()->itemWithContent(w.conversations[0]);
    EXPECT_TRUE(background->animationInProgress());
    EXPECT_EQ(background->shownImage(), "wakeup_d");
    EXPECT_EQ(shakes.count(), 0);
    w.window.selectTabWithContent(w.conversations[0]);
    EXPECT_EQ(shakes.count(), 1);
    EXPECT_FALSE(background->animationInProgress());
    // Leaving and returning must not replay the shake that was already delivered.
    w.window.selectTabWithContent(w.conversations[1]);
    w.window.selectTabWithContent(w.conversations[0]);
    EXPECT_EQ(shakes.count(), 1);
    // In front, a wake-up shakes at once.
    w.conversations[0].receiveBuzz();
    EXPECT_EQ(shakes.count(), 2);
}

}  // namespace
